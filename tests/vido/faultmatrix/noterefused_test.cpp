// The server refuses, once, the note's record of a sale's second line, mid-lines: nothing
// more goes to the device, the sale stays on screen with the cashier told why, and whether
// the cashier presses End again or the program starts anew, the sale ends stored once with
// the device's journal line for line, on every family that prints line by line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

class NoteRefused : public FaultMatrix {
protected:
    void SetUp() override {
        FaultMatrix::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Every record of the note's sale lines (the tables beside the note that keep which
        // document line a record is): the second line's is refused once when the sequence is
        // at 1.
        Exec(
            "create sequence public.fm_note_seq start 1000;"
            "create function public.fm_refuse_note() returns trigger language plpgsql as $$ "
            "begin if to_jsonb(new)->>'red' = '1' "
            "and nextval('public.fm_note_seq') = 1 then "
            "raise exception 'Server odbija upis beleske.'; end if; return new; end $$;"
            "do $$ declare t text; begin for t in select distinct c.table_name from "
            "information_schema.columns c where c.table_schema='public' and c.table_name like "
            "'vido\\_fiskal\\_%' and c.column_name = 'stavka' loop execute format("
            "'create trigger fm_refuse_note before insert or update on public.%I for each row "
            "execute function public.fm_refuse_note()', t); end loop; end $$;");
        ASSERT_NE(Scalar("select count(*) from pg_trigger where tgname='fm_refuse_note'"), "0")
            << "no table of the note's lines";
        ASSERT_NO_FATAL_FAILURE(StartRig(GetParam()));
    }
};

TEST_P(NoteRefused, NothingMoreIsSentAndTheSaleEndsOnce) {
    int n = 50;
    for (const bool newStart : {false, true}) {
        SCOPED_TRACE(newStart ? "then a new start" : "then End again");
        const std::string dokId = OpenSale(++n);
        const std::vector<std::string> sale = SaleLines(dokId);
        Exec("select setval('public.fm_note_seq', 1, false)");
        boxes.Clear();
        End(*window);
        EXPECT_EQ(window->DokId, dokId) << "the sale stays on screen";
        EXPECT_EQ(Closed(), 0u);
        EXPECT_LT(rig->Device().Lines().size(), 2u) << "line 2 never went to the device";
        std::vector<std::string> told;
        for (const auto& m : boxes.Messages()) told.push_back(m.text);
        EXPECT_NE(std::find(told.begin(), told.end(), std::string(vido::fpstop::kNoteFailed)),
                  told.end())
            << "the cashier is told the database could not be reached";

        if (window->DokId == dokId) {
            if (newStart) {
                // The note goes only where nothing of the sale reached the device (the
                // service's whole receipt document is noted before it is sent).
                const bool noted =
                    Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'") == "1";
                if (!noted) {
                    EXPECT_TRUE(rig->Device().Lines().empty()) << "a sent line left unnoted";
                    EXPECT_FALSE(rig->Device().ReceiptOpen());
                }
                StartAgain(dokId, noted);
            } else {
                for (int retry = 0; retry < 3 && window->DokId == dokId; ++retry) End(*window);
            }
        }
        JournalAgrees(dokId);
        std::vector<std::string> stored = StoredLines(dokId);
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, sale) << "each of the sale's lines printed and stored once";
        EXPECT_EQ(Closed(), 1u) << "one receipt";
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        window.reset();
        if (driver) driver->Close();
        driver.reset();
        if (HasFailure()) Forget(dokId);
    }
}

INSTANTIATE_TEST_SUITE_P(LineByLine, NoteRefused, testing::ValuesIn(LineByLine()), ClassOf);

}  // namespace
