#pragma once
// A database of the test cluster standing in for the master server, reached over TCP
// (127.0.0.1 or $VIDO_PG_TCP_HOST, port $PGPORT) by a login role of its own whose password
// holds a blank, a quote and a backslash; the cluster admits it by password only
// (scram-sha-256). Both are made when the object is made and dropped with it.
//
// The database is a fresh copy of the template of one master layout (tests/support/master,
// loaded by scripts/test and scripts/dev-cluster as $VIDO_TEMPLATE_DB + "_m0000", "_m1500",
// "_m2000"):
//   "0.000": a main register of this program (db/) with its settings row filled;
//   "1.500": magacini, partneri and lager of that version;
//   "2.000": klijenti, magacini, lager, artikli, partneri, and the year schema's dokument and
//            vpromet with the pro-forma invoices and contracts to take over.
// The seed rows belong to client kKlijent and shop kObjekat; the layout files describe them.
//
//   vt::MasterDb master("2.000");
//   ASSERT_EQ(master.Error(), "");
//   master.PointSysPos();            // SysPos and the master port name this database
//   master.Exec("insert into vpromet ...");
//   auto conn = vido::REMOTECONNECT();
//   master.EndBackendOf(*conn);      // the link is lost
//   EXPECT_EQ(master.Sessions(), 0);

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace relata {
class TRelata;
}

namespace vt {

class MasterDb {
public:
    // The client and the shop the seed rows belong to (SysPos Kli_Sifra and Obj_Sifra).
    static constexpr const char* kKlijent = "123";
    static constexpr const char* kObjekat = "001";

    explicit MasterDb(const std::string& layout = "0.000");
    ~MasterDb();
    MasterDb(const MasterDb&) = delete;
    MasterDb& operator=(const MasterDb&) = delete;

    // Empty when the database and the role are ready; otherwise why not.
    const std::string& Error() const { return error_; }

    const std::string& Layout() const { return layout_; }
    const std::string& Db() const { return db_; }
    const std::string& Role() const { return role_; }
    const std::string& Password() const { return password_; }
    std::string Host() const;
    int Port() const;
    // "posl" + the current year: the year schema the program's master connection uses.
    static std::string YearSchema();
    // The template database of a layout.
    static std::string LayoutTemplate(const std::string& layout);

    // Points SysPos at this database as the settings row would (Master_Host, Master_Db,
    // Master_User, Master_Pass padded with blanks like char columns, Master_Verzija the
    // layout, Master_Present true) and writes the master port into the program's settings
    // file. Without $VIDO_SETTINGS the object names a settings file of its own until it
    // goes. SysPos must exist (vido::APPSYS).
    void PointSysPos();

    // Runs statements as the cluster's administrator, with the search path the program's
    // master connection has (public, root, funkcije, year schema), so the year's tables
    // need no schema. Exec: "" or the error text prefixed with "ERROR: ". Scalar: the first
    // cell of the first row ("" for none), or the error the same way.
    std::string Exec(const std::string& sql) const;
    std::string Scalar(const std::string& sql) const;

    // The backends connected to this database as the master role.
    int Sessions() const;
    // The same once the count has settled at `expected` (a backend ends a moment after its
    // client has gone); gives up after about a second and returns what it sees.
    int SessionsSettled(int expected) const;
    // Ends the master's backend of a connection (pg_terminate_backend): its next statement
    // finds the link lost. False when no such backend was ended.
    bool EndBackendOf(const relata::TRelata& conn) const;
    // Ends every backend of the master role on this database; how many.
    int EndSessions() const;

private:
    std::string layout_;
    std::string db_;
    std::string role_;
    std::string password_ = "a b'c\\d";
    std::string error_;
    std::unique_ptr<QTemporaryDir> settingsDir_;
};

}  // namespace vt
