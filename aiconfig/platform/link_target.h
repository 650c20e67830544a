// Where a link leads, for doctor to name it: a settings file that is a link is saved through, so
// the player should know which file that is.
#pragma once

#include <string>

namespace link_target {

// What path names, links not followed.
enum class Link {
  kNone,      // no link: a file, a folder or nothing
  kLeads,     // a link; target is where it leads (a loop of links too)
  kDangling,  // a link to nothing; target is where it leads where the system tells
};

// Natively the link's own text (a relative link stays relative, as it is read from its folder).
// On Windows a reparse point or, as Wine shows a Unix link to a file, a file whose final path is
// another one: target is that final path; a reparse point that leads nowhere is dangling with an
// empty target. Wine does not show a Unix link to nothing at all (it is kNone there).
Link Read(const std::string& path, std::string& target);

}  // namespace link_target
