#pragma once
// One walk through a device's article list, record by record as the device hands them over:
// which records stand under a number of their own, which are left off, and where the device
// begins to give records it gave before (it walks in a circle, and the walk ends there, short
// of the list's end). A device that gives its articles by rising number names no article of
// its own with a number not above the last one read.

#include <string>
#include <string_view>
#include <unordered_set>

namespace vido {

class ArticleWalk {
public:
    enum class Step {
        Listed,  // a number of its own: Plu()
        Unread,  // no whole number as written, or one that does not rise: left off
        Again,   // the very record given before: the device walks in a circle
    };

    // rising: the device gives its articles by rising number; after: the number the walk
    // starts above (-1: a first article numbered 0 is read too).
    explicit ArticleWalk(bool rising, long long after = -1) : rising_(rising), last_(after) {}

    // written: the record's number as the device wrote it; record: the whole record as the
    // device wrote it.
    Step Take(std::string_view written, std::string_view record);
    // The number of the last record listed.
    long long Plu() const { return plu_; }
    // The highest number read in order (the start while none was).
    long long Last() const { return last_; }

private:
    bool rising_;
    long long last_;
    long long plu_ = -1;
    std::unordered_set<std::string> seen_;
};

}  // namespace vido
