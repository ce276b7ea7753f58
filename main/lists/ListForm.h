// The forms in which a list of the chosen items can be written.
#pragma once

namespace Vantorel {

enum class TListForm {
    Lines,        // one path per line
    Null,         // each path ended by a zero byte (xargs -0, rsync --from0)
    GraftPoints,  // one graft point per line, for mkisofs/xorriso -graft-points -path-list
};

}  // namespace Vantorel
