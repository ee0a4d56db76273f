/*
 * Packs and unpacks HCP frames. PackRequest puts the command byte before its parameters, and
 * PackFrame wraps them with start byte, length and the CalcBcc check. On receipt FindAnswer finds
 * the first mark, WholeFrameSize tries both length widths through FrameSize and CheckFrame, and
 * FrameData and ErrorFrameCode read what a frame holds. Each function works only on the bytes it
 * is given.
 */
#include "vido/fiscal/hcp/hcpframe.h"

namespace vido::hcp {

namespace {

unsigned Byte(char c) { return static_cast<unsigned char>(c); }

// A 1-byte length holds at most 255, a 2-byte one at most 65535.
std::size_t MaxLength(int width) { return width == 1 ? 0xFF : 0xFFFF; }

}  // namespace

int LengthWidth(char start) { return start == kShort ? 1 : 2; }

std::string CalcBcc(std::string_view frame) {
    unsigned sum = 0;
    // Starts at index 1, skipping the start byte; e.g. 02 01 41 sums to 0x42, giving the check 00
    // 42.
    for (std::size_t i = 1; i < frame.size(); ++i) sum = (sum + Byte(frame[i])) & 0xFFFF;
    return {char(sum >> 8), char(sum & 0xFF)};
}

std::string PackFrame(std::string_view data, int width) {
    if (data.size() > MaxLength(width)) return "";
    // Any width other than 1 gets the long start and a 2-byte length.
    std::string frame(1, width == 1 ? kShort : kLong);
    frame += char(data.size() & 0xFF);
    if (width != 1) frame += char(data.size() >> 8);
    frame += data;
    return frame + CalcBcc(frame);
}

std::string PackRequest(int command, std::string_view params, bool longFrame) {
    // Only the command's low byte is sent.
    std::string data(1, char(command & 0xFF));
    data += params;
    return PackFrame(data, longFrame ? 2 : 1);
}

std::size_t FrameSize(std::string_view buffer, int width) {
    if (buffer.size() < std::size_t(1 + width)) return 0;
    std::size_t length = Byte(buffer[1]);
    if (width != 1) length |= std::size_t(Byte(buffer[2])) << 8;
    // Start, length field, data and two check bytes; e.g. a short frame of length 3 takes 1 + 1 +
    // 3 + 2 = 7 bytes.
    return 1 + std::size_t(width) + length + 2;
}

bool CheckFrame(std::string_view frame, int width) {
    std::size_t size = FrameSize(frame, width);
    if (size == 0 || frame.size() != size) return false;
    return frame.substr(size - 2) == CalcBcc(frame.substr(0, size - 2));
}

std::size_t WholeFrameSize(std::string_view buffer) {
    if (buffer.empty() || (buffer[0] != kShort && buffer[0] != kLong)) return 0;
    // Width 1 is tried before 2, and the first reading that gives a whole frame with a matching
    // check wins; the start byte does not pick the width here.
    for (int width : {1, 2}) {
        const std::size_t size = FrameSize(buffer, width);
        if (size > 0 && buffer.size() >= size && CheckFrame(buffer.substr(0, size), width))
            return size;
    }
    return 0;
}

std::string FrameData(std::string_view frame, int width) {
    std::size_t size = FrameSize(frame, width);
    if (size == 0 || frame.size() < size) return "";
    // size - 3 - width is the data length: the whole size less the start byte, the length field
    // and the check.
    return std::string(frame.substr(1 + std::size_t(width), size - 3 - std::size_t(width)));
}

int ErrorFrameCode(std::string_view data) {
    if (data.size() != 2 || data[0] != kErrorMark) return 0;
    return int(Byte(data[1]));
}

AnswerMark FindAnswer(std::string_view buffer) {
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        switch (buffer[i]) {
            case kShort:
            // Bytes before the mark are skipped, and pos tells the caller where it stands.
            case kLong: return {AnswerMark::kFrame, i, -1};
            case kStatus:
                return {AnswerMark::kStatus, i,
                        i + 1 < buffer.size() ? int(Byte(buffer[i + 1])) : -1};
            case kDamaged: return {AnswerMark::kDamaged, i, -1};
            default: break;
        }
    }
    return {};
}

}  // namespace vido::hcp
