#pragma once
// What the drivers' receipt and article tests hand a driver: a payment record, the pairs
// Racun gives back as one line, and the device-articles screen with its data set.
// (Kept as one include for the tests that take all three.)

#include <memory>
#include <string>

#include "runtime/money.h"
#include "runtime/value.h"
#include "tests/vido/fiscal/articlescreen.h"
#include "tests/vido/fiscal/receipt_helpers.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/shell/tfpdriver.h"
