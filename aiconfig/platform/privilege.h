// Whether this process passes every check of rights on a file (natively root, whom no mode or
// owner stops), so that a refusal for want of rights is not answered with "run as root" when the
// program runs as root already: the disk itself refuses then. On Windows never: an administrator
// meets a read-only mark or a file's access list as any user does, and the advice for rights holds.
#pragma once

namespace privilege {
bool PassesEveryRight();
}  // namespace privilege
