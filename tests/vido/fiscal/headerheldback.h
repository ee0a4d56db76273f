#pragma once
// What a program killed after the device closed a receipt and before its document was
// stored leaves behind, made on the real road: while held, the database refuses to mark the
// receipt's note completed and already holds a row under the document's number, so the
// closing prints the receipt and stores nothing, and the note stays unfinished. Released
// (at the latest when it goes), the next start finds that note.

#include <gtest/gtest.h>

#include <string>

#include "relata/pgquery.h"

namespace vt {

class HeaderHeldBack {
public:
    // year: the working year's schema ("posl2026"); dokId: the document on screen.
    HeaderHeldBack(const std::string& year, const std::string& dokId) : year_(year), dokId_(dokId) {
        EXPECT_TRUE(
            Run("create function pg_temp.no_mark() returns trigger language plpgsql as $$ begin "
                "if new.zavrsen then raise exception 'no mark'; end if; return new; end $$;"));
        EXPECT_TRUE(
            Run("create trigger no_mark before insert or update on vido_fiskal for each row "
                "execute function pg_temp.no_mark();"));
        EXPECT_TRUE(Run("insert into " + year_ +
                        ".vido_dok (kid, objekat, vd, broj, tip) values ('001', '" +
                        dokId_.substr(0, 3) + "', '255', '" + dokId_.substr(6) + "', 'X');"));
    }
    ~HeaderHeldBack() { Release(); }
    HeaderHeldBack(const HeaderHeldBack&) = delete;
    HeaderHeldBack& operator=(const HeaderHeldBack&) = delete;

    void Release() {
        if (released_) return;
        released_ = true;
        EXPECT_TRUE(Run("drop trigger no_mark on vido_fiskal;"));
        EXPECT_TRUE(Run("drop function pg_temp.no_mark();"));
        EXPECT_TRUE(Run("delete from " + year_ + ".vido_dok where tip='X' and broj='" +
                        dokId_.substr(6) + "';"));
    }

private:
    static bool Run(const std::string& sql) { return relata::PGEXEC(nullptr, sql); }
    std::string year_, dokId_;
    bool released_ = false;
};

}  // namespace vt
