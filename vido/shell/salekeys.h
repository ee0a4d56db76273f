#pragma once
// A window that holds one sale at a time (the sale window). Keys typed in it while the
// program waits on the device go to the sale they were typed for, or nowhere: while a sale
// is being closed they are for the next one, which exists only once the closing stored it.

#include <string>

namespace vido {

class SaleKeys {
public:
    virtual ~SaleKeys() = default;

    // The sale on screen: a number that changes whenever another sale comes on screen.
    virtual long long SaleOnScreen() const = 0;
    // Whether the sale on screen is being closed (its receipt goes to the device).
    virtual bool SaleClosing() const = 0;
    // Keys typed ahead for it were dropped; typed: what they were, as typed.
    virtual void KeysDropped(const std::string& typed) = 0;

    // The sale keys typed now are for: the next one while this one is being closed.
    long long SaleTypedFor() const { return SaleOnScreen() + (SaleClosing() ? 1 : 0); }
};

}  // namespace vido
