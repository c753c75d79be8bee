// The data layer's notices, as the record screens show them: the text window cleared with the
// current colours, a 50 Hz tone of 2 clock ticks, the text centred on row 12, one second's wait;
// the screen is not restored. The reads of the data files show the path notice where they meet
// a missing file; a store's notice is shown by its screen from the StoreResult the store
// returned, once the store is over and its lock let go.
#pragma once

#include <optional>
#include <string_view>

#include "data/data_state.h"
#include "data/store_result.h"

namespace acdir {

inline constexpr std::string_view kPathNotice = "Your AIRCRAFT directory PATH is incorrect.";
inline constexpr std::string_view kFileFullNotice =
    "The AIRCRAFT data file is full. The record was not added.";
inline constexpr std::string_view kIndexDamagedNotice =
    "The AIRCRAFT record index is damaged. The record was not added.";
inline constexpr std::string_view kLetterFileFullNotice =
    "The letter file of this name is full. The record was not added.";

// The notice of a store that ended as `kind`; nothing for one that was done, for a disk fault
// (the error trap tells it) and for what only a batch meets (a number in use or none free).
std::optional<std::string_view> noticeOf(StoreKind kind);

// Shows the notice of `result`, if it has one.
void showStoreNotice(DataState& p, const StoreResult& result);

// The notice for a missing data file, kPathNotice.
void showPathError(DataState& p);

// A notice with `text`.
void showDataNotice(DataState& p, std::string_view text);

}  // namespace acdir
