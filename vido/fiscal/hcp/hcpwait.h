#pragma once
// One wait of an HCP exchange: for the device's acceptance of a request, or for its answer.
// It is over once `reads` reads of the port have brought nothing, or once its limit (that
// many read waits) has passed on the drivers' clock, whichever comes first: reads that come
// back late, or bytes that answer nothing, never hold it past the limit its window shows.

namespace vido::hcp {

class ExchangeWait {
public:
    // Begins now.
    ExchangeWait(int reads, int readWaitMs);

    // The longest the wait takes.
    long long LimitMs() const { return limitMs_; }
    // Begins again from now, its count too: the request sent again, the paper seen to, the
    // acceptance come and the answer awaited.
    void Restart();
    // How long the next read may wait for its first byte: a read wait, or what is left of the
    // limit when that is less (0 once it has passed).
    int NextReadMs() const;
    // Counts one read.
    void Read(bool broughtNothing);
    bool Over() const;

private:
    long long Elapsed() const;

    int reads_;
    int readWaitMs_;
    long long limitMs_;
    int emptyReads_ = 0;
    long long start_ = 0;
};

}  // namespace vido::hcp
