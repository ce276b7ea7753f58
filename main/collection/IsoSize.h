// Sizes as a mastered disc holds them: what each item takes in an ISO 9660 image with Rock Ridge
// and Joliet, as `xorriso -as mkisofs -r -J -iso-level 3` writes it.
#pragma once

#include "SizeModel.h"

namespace Vantorel {

// The model for the ISO 9660 image that `xorriso -as mkisofs -r -J -iso-level 3` masters from a
// graft-point list placing every chosen item at the root of the disc under its own name. For any
// selection of items, FixedOverhead plus the sum of their sizes is at least the size of that image
// (what `-print-size` reports, in 2048-byte blocks, times 2048), provided that:
// - every item reaches the model under the name it gets on the disc, and no two chosen items share
//   a name there;
// - a symbolic link's target fits in the link's directory record, as targets of up to about 100
//   bytes do (the model cannot tell a link from a file and counts it as a file of its size, a
//   whole block of data, far more than the link takes; a longer target goes to a continuation
//   area, which can, in a directory where no other entry needs one, cost a block more than that);
// - no directory holds ten million entries or more (xorriso refuses such a directory).
// Hard links count once for every name, as if they were copies, although xorriso writes their
// data once. The model is stateless; its measures are used by one thread each.
const TSizeModel& IsoSizes();

}  // namespace Vantorel
