#pragma once
// The version of the program before notes named their writer, as a register still running it
// meets the database: its schema and the statements it writes a receipt's note with. Its
// db/schema held every file of today's but those the upgrade loads, each word for word
// as today's (its commit and today's differ in db/ by those files only); its note
// statements are copied below as it ran them. The sent lines, acknowledgements, payment
// parts and requests it recorded while printing went through statements today's drivers
// still run unchanged.

#include <QDir>
#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/support/dbtest.h"
#include "vido/data/tquery.h"
#include "vido/shell/fiscalnote.h"

namespace fm::earlier {

// The schema files the upgrade brings, in the order it loads them.
inline const std::vector<std::string>& UpgradeFiles() {
    static const std::vector<std::string> files = {
        "65_fiscal_recorded.sql", "66_collection_held.sql", "67_fiscal_writer.sql",
        "68_collection_since.sql", "69_request_placed.sql"};
    return files;
}

inline bool IsUpgrade(const std::string& file) {
    for (const std::string& f : UpgradeFiles())
        if (f == file) return true;
    return false;
}

// The database as the earlier version's install made it: created empty as the install
// script creates every register's database, then its schema files loaded in order.
inline bool MakeDatabase(const std::string& name) {
    // The install script's one statement, its name variable filled.
    const std::string script = vt::SourceFile("db/create_database.sql");
    const std::size_t from = script.find("create database");
    const std::size_t to = script.find(';', from);
    if (from == std::string::npos || to == std::string::npos) return false;
    const std::string create =
        rt::StrTran(script.substr(from, to - from), ":\"dbname\"", "\"" + name + "\"");
    if (!vt::RunSql("postgres", create)) return false;
    const char* root = std::getenv("VIDO_SOURCE_DIR");
    const QStringList files = QDir(QString(root ? root : ".") + "/db/schema")
                                  .entryList({"*.sql"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) return false;
    for (const QString& file : files) {
        if (IsUpgrade(file.toStdString())) continue;
        const std::string text = vt::SchemaFile(file.toStdString());
        if (text.empty() || !vt::RunSql(name, text)) return false;
    }
    return true;
}

// The upgrade: the later schema files, loaded once each as the install script loads them.
inline bool Upgrade(const std::string& db) {
    for (const std::string& file : UpgradeFiles()) {
        const std::string text = vt::SchemaFile(file);
        if (text.empty() || !vt::RunSql(db, text)) return false;
    }
    return true;
}

// The insert the earlier version runs for a receipt's note, before the device prints and
// again with each change of it (a beginning decided, the receipt completed).
constexpr const char* kNoteSql =
    "insert into vido_fiskal (kid,dokid,tip,iznos,pl_got,pl_cek,pl_kre,pl_ost,isecak,partner,"
    "lnk_dokid,zavrsen,stampa,rpt_tip,godina,fp_mark,dok_godina,odstampano)\r\n"
    "values "
    "($KID,$DOKID,$TIP,$IZNOS,$GOT,$CEK,$KRE,$OST,$ISECAK,$PARTNER,$LNKDOKID,$ZAVRSEN,$STAMPA,"
    "$RPTTIP,$GODINA,$MARK,$DOKGODINA,$ODSTAMPANO)\r\n"
    "on conflict (kid,dokid) do update set tip=excluded.tip,iznos=excluded.iznos,"
    "pl_got=excluded.pl_got,pl_cek=excluded.pl_cek,pl_kre=excluded.pl_kre,pl_ost=excluded.pl_ost,"
    "isecak=excluded.isecak,partner=excluded.partner,lnk_dokid=excluded.lnk_dokid,"
    "zavrsen=excluded.zavrsen,stampa=excluded.stampa,rpt_tip=excluded.rpt_tip,"
    "godina=excluded.godina,fp_mark=excluded.fp_mark,dok_godina=excluded.dok_godina,"
    "odstampano=excluded.odstampano,stamp=now();"
    "\r\n"
    "delete from vido_fiskal_stav where kid=$KID and dokid=$DOKID;\r\n";

// The earlier version's record of a credit line its collection's note holds, one per line.
constexpr const char* kNoteLineSql =
    "insert into vido_fiskal_stav (kid,dokid,stav_oid) values ($KID,$DOKID,$STAV);\r\n";

// The note p as the earlier version wrote it, filled as it filled it (dokGodina given).
inline std::string NoteSql(const vido::PendingReceipt& p) {
    vido::TQuery q;
    q.Query = kNoteSql;
    q.SetNoIVar("KID", p.kid);
    q.SetNoIVar("DOKID", p.dokid);
    q.SetNoIVar("TIP", p.tip);
    q.SetNoIVar("IZNOS", p.iznos.ToNumber());
    q.SetNoIVar("GOT", p.got.ToNumber());
    q.SetNoIVar("CEK", p.cek.ToNumber());
    q.SetNoIVar("KRE", p.kre.ToNumber());
    q.SetNoIVar("OST", p.ost.ToNumber());
    q.SetNoIVar("ISECAK", p.isecak);
    q.SetNoIVar("PARTNER", p.partner);
    q.SetNoIVar("LNKDOKID", p.lnkDokId);
    q.SetNoIVar("ZAVRSEN", p.zavrsen);
    q.SetNoIVar("STAMPA", p.stampa);
    q.SetNoIVar("RPTTIP", p.rptTip);
    q.SetNoIVar("GODINA", p.godina);
    q.SetNoIVar("MARK", p.mark);
    q.SetNoIVar("DOKGODINA", p.dokGodina);
    q.SetNoIVar("ODSTAMPANO", rt::Number(p.printedLines ? double(*p.printedLines) : -1.0, 0));
    std::string text = q.Result();
    for (long long oid : p.stavke) {
        vido::TQuery line;
        line.Query = kNoteLineSql;
        line.SetNoIVar("KID", p.kid);
        line.SetNoIVar("DOKID", p.dokid);
        line.SetNoIVar("STAV", oid);
        text += line.Result();
    }
    return text;
}

}  // namespace fm::earlier
