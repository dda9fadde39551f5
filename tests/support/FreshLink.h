#pragma once

#include "tests/support/TempFolder.h"

// The program's link as at first start, for one test: every port closed, a fresh
// LinkState, English messages, an empty StatusText, no wait-cursor hook or connect
// observer, and a temporary settings folder for Printer.ini. Closes every port again
// at the end.
class FreshLink {
  public:
    FreshLink();
    ~FreshLink();
    FreshLink(const FreshLink &) = delete;
    FreshLink &operator=(const FreshLink &) = delete;

    const TempFolder &folder() const { return folder_; }

  private:
    TempFolder folder_;
};
