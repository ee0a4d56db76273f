// A TType record as the row TPgTable writes: its pairs become lower-case column names.
#include <gtest/gtest.h>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "tests/support/dbtest.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/relatatest.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"

namespace {

using rt::Value;

class TPgTableTType : public vt::DbTest {};

TEST_F(TPgTableTType, RecordMembersWriteTheirColumns) {
    vt::MessageRecorder boxes;
    auto conn = vt::OpenRelata(ConnInfo());
    ASSERT_TRUE(conn);
    Exec(
        "create table st (oid oid not null default nextval('public.row_oid_seq')::oid unique,"
        " kol numeric(10,3), cena numeric(10,2))");
    auto q = vido::TQuery::New();
    q->Query = "select kol, cena, oid from st where true #OID";
    auto t = relata::TPgTable::New(conn, Value(q), "public.st");
    t->Create();

    auto rec = vido::TType::New();
    rec->SetNoIVar("Kol", 2);
    rec->SetNoIVar("Cena", 9.99);
    std::string sent;
    conn->SetObserver([&](const std::string& sql) {
        if (sent.empty()) sent = sql;
    });
    ASSERT_TRUE(t->Append(Value(rec)));
    EXPECT_EQ(sent.rfind("insert into public.st (kol,cena)", 0), 0u) << sent;
    EXPECT_EQ(t->Get("cena").ToText(), "9.99");
    EXPECT_EQ(q->GetOid(), 0);

    rec->SetNoIVar("KOL", 5);
    ASSERT_TRUE(t->Update(Value(rec)));
    EXPECT_EQ(Scalar("select kol from st"), "5.000");
    EXPECT_TRUE(boxes.Messages().empty());

    // Any other object is no row.
    EXPECT_FALSE(t->Append(Value(q)));
    conn->SetObserver(nullptr);
    conn->DisConnect();
}

}  // namespace
