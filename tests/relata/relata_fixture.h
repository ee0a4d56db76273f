#pragma once
// The relata tests' name for the shared connected-database fixture.

#include "tests/support/relatatest.h"

using RelataTest = vt::RelataTest;
