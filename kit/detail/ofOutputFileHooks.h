#pragma once

namespace kitDetail {

// The shutdown's side of the output files (a private header: programs use ofOutputFile.h).

// Removes every temporary not yet committed or dropped.
void removePendingTemporaries();

}  // namespace kitDetail
