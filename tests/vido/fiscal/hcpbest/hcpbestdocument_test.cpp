// The state query byte for byte, the clock read from its reply, and the error box text
// made from the three tables.
#include <gtest/gtest.h>

#include <string>

#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/hcpbesttables.h"

namespace {

namespace hb = vido::hcpbest;

TEST(HcpBestDocument, StateQueryByteForByte) {
    const std::string expected =
        "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n"
        "<KOMANDE>\r\n"
        "<DATA CMD='STANJE_KASE'/>\r\n"
        "</KOMANDE>\r\n";
    EXPECT_EQ(hb::StateQuery(), expected);
    EXPECT_EQ(hb::StateQuery().size(), 107u);
}

TEST(HcpBestDocument, ClockOfTheStateReply) {
    struct Case {
        std::string value;
        rt::Date date;
        std::string time;
    };
    const Case cases[] = {
        {"2024-03-05 14:22:10", rt::Date::FromYmd(2024, 3, 5), "14:22:10"},
        {"2024-03-05T14:22:10", rt::Date::FromYmd(2024, 3, 5), "14:22:10"},
        {"2024-12-31 23:59:59.123", rt::Date::FromYmd(2024, 12, 31), "23:59:59"},
        {"2024-03-05", rt::Date::FromYmd(2024, 3, 5), ""},
        {"", rt::Date(), ""},
        {"2024-13-05 14:22:10", rt::Date(), ""},
        {"05.03.2024 14:22:10", rt::Date(), ""},
        {"garbage", rt::Date(), ""},
    };
    for (const Case& c : cases) {
        auto [date, time] = hb::ClockOf(c.value);
        EXPECT_EQ(date, c.date) << c.value;
        EXPECT_EQ(time, c.time) << c.value;
    }
    EXPECT_EQ(hb::ClockOf("2024-03-05 14:22:10").first.ToString(), "05.03.2024");
}

TEST(HcpBestTables, SizesAndTheErrorBox) {
    const auto transport = hb::TransportErrors();
    const auto device = hb::DeviceErrors();
    const auto socket = hb::SocketErrors();
    EXPECT_EQ(transport.size(), 8u);
    EXPECT_EQ(device.size(), 60u);
    EXPECT_EQ(socket.size(), 51u);
    struct Case {
        int error, errSub, errFp;
        std::string text;
    };
    const Case cases[] = {
        {14, 10061, 0,
         "Kod:[14] Port se ne može otvoriti\r\nNet:[10061] Konekcija odbijena\r\nFpp:[0] "},
        {40, 0, 34, "Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[34] Mora se zatvoriti fiskalni račun."},
        {40, 0, 5, "Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[5] "},  // unknown code shows itself
        {30, 11001, 0, "Kod:[30] Socket greška\r\nNet:[11001] \r\nFpp:[0] "},
        {30, 10060, 0, "Kod:[30] Socket greška\r\nNet:[10060] Istek vremena konekcije\r\nFpp:[0] "},
        {22, 10038, 0,
         "Kod:[22] Port se ne može zatvoriti\r\nNet:[10038] Socket operacija na NonSocket-u\r\n"
         "Fpp:[0] "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hb::ErrorBoxText(c.error, c.errSub, c.errFp, transport, socket, device), c.text)
            << c.error << "/" << c.errSub << "/" << c.errFp;
}

}  // namespace
