// Whether this process runs as the user who may write any folder (root; on Windows an
// administrator with the rights in force), so that a refusal for want of rights is not answered
// with "run as root" when the program runs as root already: the disk itself refuses then.
#pragma once

namespace privilege {
bool RunsAsAdministrator();
}  // namespace privilege
