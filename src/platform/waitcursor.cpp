// SPDX-License-Identifier: MIT
#include "platform/waitcursor.h"

namespace platform {

namespace {
const BusyIndicator kNoIndicator;
// kNoIndicator's begin() returns false, so with it installed WaitCursor never calls end().
const BusyIndicator* gIndicator = &kNoIndicator;
}  // namespace

const BusyIndicator& busyIndicator() { return *gIndicator; }
void setBusyIndicator(const BusyIndicator* indicator) { gIndicator = indicator ? indicator : &kNoIndicator; }

}  // namespace platform
