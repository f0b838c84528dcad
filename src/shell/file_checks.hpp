// Questions kovrin and kovrin-cc ask about an output path before they open it.
//
// Both look at the path exactly as given: no wildcards, no letter folding.
// On a file system that tells letter case apart, HOST.SLT does not make
// host.slt exist, and opening host.slt will not touch it.
#pragma once

#include <string>

namespace kovrin {

// True when opening `path` for writing would replace something already
// there: an entry exists under that name (a dangling symbolic link counts)
// and it is not a directory.
bool fileExists(const std::string& path);

// True when both paths name one and the same existing file (by identity, so
// a link or another spelling of the same file counts).
bool isSameFile(const std::string& a, const std::string& b);

}  // namespace kovrin
