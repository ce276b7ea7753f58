// One line of a graft-point list for `xorriso -as mkisofs -graft-points -path-list FILE`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Vantorel {

// The line (without its line end) that places the file or directory at pathOnDisk on the disc at
// nameOnDisc: "/" and the name, "=", the path, with every "\" written "\\" and every "=" written
// "\=" in both. The name is an entry at the root, or a path below it with its folders separated by
// '/' ("Photos/2019/Jan"; the mastering program makes the folders). A directory is placed as a
// directory with everything below it, not as its contents. Blanks at either end are kept as they
// are. Nothing when the list cannot carry the entry: xorriso reads the list line by line, so a line
// feed in the name or the path would end the line early, and it drops a carriage return at the end
// of a line, so the path cannot end in one. Nothing either for a name with a component that is no
// name of an entry ("", ".", ".."). A relative path is taken from the directory xorriso runs in.
std::optional<std::wstring> GraftPointLine(std::wstring_view nameOnDisc,
                                           std::wstring_view pathOnDisk);

}  // namespace Vantorel
