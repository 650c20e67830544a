#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/link_target.h"

namespace link_target {

Link Read(const std::string& path, std::string& target) {
  target.clear();
  struct stat own;
  if (lstat(path.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return Link::kNone;
  // A link's text is at most PATH_MAX on every system the kit runs on; a longer one is cut.
  std::vector<char> text(4096);
  const ssize_t length = readlink(path.c_str(), text.data(), text.size());
  if (length > 0) target.assign(text.data(), static_cast<std::size_t>(length));
  // Only a target that is not there makes it dangling; a loop of links leads somewhere too.
  struct stat followed;
  if (stat(path.c_str(), &followed) == 0) return Link::kLeads;
  return errno == ENOENT || errno == ENOTDIR ? Link::kDangling : Link::kLeads;
}

}  // namespace link_target
