#include "tests/support/framedlink.h"

#include "vido/fiscal/framed/framedprotocol.h"

namespace vt {

namespace fp = vido::framed;

namespace {

// Size of the request that starts at pending[0] (0x01), from its LEN byte; 0 while LEN
// has not arrived, npos for a LEN no request can have.
std::size_t FrameSize(const std::string& pending) {
    if (pending.size() < 2) return 0;
    auto len = static_cast<unsigned char>(pending[1]);
    if (len < 0x24) return std::string::npos;
    return std::size_t(len - 0x20) + 6;  // 01, LEN..05, BCC, 03
}

bool SoundRequest(const std::string& frame) {
    std::size_t n = frame.size();
    return frame[n - 1] == fp::kEtx && frame[n - 6] == fp::kEnq &&
           frame.substr(n - 5, 4) == fp::CalcBcc(frame.substr(1, n - 6));
}

}  // namespace

void FramedDeviceLink::SetFaults(const FramedFaults& faults) {
    std::lock_guard lock(mu_);
    faults_ = faults;
    struck_ = 0;
    passed_ = 0;
    fellSilent_ = false;
}

FramedFaults FramedDeviceLink::Faults() const {
    std::lock_guard lock(mu_);
    return faults_;
}

std::vector<std::string> FramedDeviceLink::Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

std::vector<FramedDeviceLink::Output> FramedDeviceLink::Feed(std::string_view bytes) {
    std::vector<Output> out;
    FramedFaults faults = Faults();
    if (faults.silent && faults.onlyCommand == 0 && faults.times == 0) return out;
    std::lock_guard lock(mu_);
    if (fellSilent_) return out;
    pending_ += bytes;
    for (;;) {
        auto start = pending_.find(fp::kSoh);
        if (start == std::string::npos) {
            pending_.clear();
            break;
        }
        pending_.erase(0, start);
        std::size_t size = FrameSize(pending_);
        if (size == std::string::npos) {
            pending_.erase(0, 1);
            out.push_back({faults.delayMs, std::string(1, fp::kNak)});
            continue;
        }
        if (size == 0 || pending_.size() < size) break;
        std::string frame = pending_.substr(0, size);
        pending_.erase(0, size);
        for (auto& o : Answer(frame, faults)) out.push_back(std::move(o));
    }
    return out;
}

std::vector<FramedDeviceLink::Output> FramedDeviceLink::Answer(const std::string& frame,
                                                               FramedFaults faults) {
    if (!SoundRequest(frame)) return {{faults.delayMs, std::string(1, fp::kNak)}};
    int seq = static_cast<unsigned char>(frame[2]);
    int command = static_cast<unsigned char>(frame[3]);
    const bool ofCommand = faults.onlyCommand == 0 || faults.onlyCommand == command;
    const bool waits = ofCommand && passed_ < faults.after;
    if (waits) ++passed_;
    const bool strikes = ofCommand && !waits && (faults.times == 0 || struck_ < faults.times);
    const bool counted = faults.onlyCommand != 0 || faults.times != 0 || faults.after != 0;
    if (!strikes) faults = {.dropCommand = faults.dropCommand};
    else if (counted) ++struck_;
    if (faults.silent) {
        fellSilent_ = true;
        return {};
    }
    if (faults.nak) return {{faults.delayMs, std::string(1, fp::kNak)}};
    requests_.push_back(frame);
    std::string status;
    std::string data =
        device_.Handle(command, std::string_view(frame).substr(4, frame.size() - 10), &status);
    if (faults.dropReply || command == faults.dropCommand) return {};
    if (faults.statusError > 0 && std::size_t(faults.statusError / 10) <= status.size())
        status[std::size_t(faults.statusError / 10 - 1)] ^= char(1 << (faults.statusError % 10));
    std::string reply = fp::PackReply(seq, command, data, status);
    if (faults.corruptChecksum) reply[reply.size() - 2] ^= 0x01;
    std::vector<Output> out;
    int step = faults.delayMs / (faults.synBytes + 1);
    for (int i = 0; i < faults.synBytes; ++i) out.push_back({step, std::string(1, fp::kSyn)});
    int wait = faults.delayMs - step * faults.synBytes;
    const std::size_t pieces = std::size_t(faults.pieces > 1 ? faults.pieces : 1);
    const std::size_t size = (reply.size() + pieces - 1) / pieces;
    for (std::size_t at = 0; at < reply.size(); at += size, wait = faults.pieceGapMs)
        out.push_back({wait, reply.substr(at, size)});
    if (!faults.surplus.empty()) out.push_back({faults.pieceGapMs, faults.surplus});
    return out;
}

}  // namespace vt
