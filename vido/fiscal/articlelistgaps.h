#pragma once
// What a reading of a device's article list could not list, told to the cashier once after the
// list: the records left off it, by their number and name as the device wrote them, and
// whether the reading ended short of the device's own end of the list. Nothing is deleted for
// what is not on the list, so deleting all says what it could not delete.

#include <string>
#include <vector>

namespace vido {

// A record of a device's list: its number and its name as the device wrote them.
struct DeviceRecord {
    std::string number;
    std::string name;
};

class ArticleListGaps {
public:
    void Clear();
    void LeftOff(DeviceRecord record);
    // The reading ended before the device's end of its list.
    void Short() { short_ = true; }
    // Every record of the device is on the list.
    bool Whole() const { return leftOff_.empty() && !short_; }

    // The box after a reading; empty when the list was read whole.
    std::string ReadingText() const;
    // The lines that tell what deleting all articles did not delete: those the device did not
    // delete (refused), the records left off the list, the articles past a reading that ended
    // short. Empty when there are none.
    std::string NotDeletedText(const std::vector<DeviceRecord>& refused) const;

private:
    std::vector<DeviceRecord> leftOff_;
    bool short_ = false;
};

// The records named for the cashier: number in quotes, then the name, the first few of them,
// each cut to a readable length and its control characters shown as "?".
std::string RecordsText(const std::vector<DeviceRecord>& records);

}  // namespace vido
