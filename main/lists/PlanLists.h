// The lists of a plan of several media, written as one: no signal, error or crash can leave some
// lists of one plan beside some of another.
//
// Every list is first written to a temporary file beside it; only when all of them are written
// are they renamed over the lists, one after the other, with ending signals held off meanwhile
// (a temporary that is never renamed is removed, on a signal too). Then the lists that an earlier
// run left numbered beyond this plan (disc14.list when the plan needs 13) are removed, each said
// on standard error: a glob of the lists then finds exactly this plan's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DiscNames.h"
#include "ListForm.h"
#include "search/Item.h"
#include "search/Span.h"

namespace Vantorel {

class TPlanLists {
  public:
    // pattern: as IsListPattern takes it. directories: as typed; an item's Directory indexes them.
    // items: the sorted list whose positions the plans hold; they must outlive this object.
    TPlanLists(const std::wstring& pattern, TListForm form,
               const std::vector<std::wstring>& directories, const std::vector<TItem>& items);
    ~TPlanLists();
    TPlanLists(const TPlanLists&) = delete;
    TPlanLists& operator=(const TPlanLists&) = delete;

    // Before reading: raises TAplThrowException when the lists of media 1 and 2 (which show any
    // folder the number is part of) could not be written where they are, or would lie inside a
    // directory being read.
    void Check() const;

    // The names the items take on the disc, for graft points; it must outlive this object.
    void SetDiscNames(const TDiscNames& names);

    // After reading: as a single list's CheckNames.
    void CheckNames(std::int64_t room) const;

    // Writes the list of every medium of plan, as one; raises TAplThrowException, and changes no
    // list, when one of them cannot be written.
    void Write(const TSpanPlan& plan);

  private:
    struct TState;
    std::unique_ptr<TState> State;
};

}  // namespace Vantorel
