/*
 * Builds a private PostgreSQL cluster under dir_. The constructor finds the newest server
 * programs, runs initdb, picks a loopback port and starts the server through pg_ctl; any failure
 * leaves its reason in why_. Start and Stop track running_, so the destructor only stops a server
 * that runs. LoadSchema creates the database and loads the schema with psql over the private
 * socket. UseAsTestCluster points the libpq environment variables at the cluster, and the
 * destructor restores them.
 */
#include "tests/support/privatecluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdlib>

namespace vt {

namespace {

std::string ServerPrograms() {
    QDir base("/usr/lib/postgresql");
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric order puts "16" after "9"; a name that is not a number converts to 0 and sorts
    // first.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    // Empty when the directory is missing or holds no versions, which the constructor reports as
    // no server programs.
    return versions.isEmpty() ? "" : base.filePath(versions.last() + "/bin").toStdString();
}

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Port 0 asks the kernel to choose; when bind or getsockname fails the result stays 0.
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Runs a program and waits; its exit code, -1 when it did not end normally. Server
// programs run as postgres when the test runs as root (they refuse root).
int Run(const std::vector<std::string>& command, bool asOwner, std::string* output = nullptr) {
    QStringList all;
    if (asOwner && ::geteuid() == 0)
        all << "runuser"
            << "-u"
            << "postgres"
            << "--";
    for (const std::string& c : command) all << QString::fromStdString(c);
    QProcess p;
    // Merged channels put error output into *output as well.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(all.first(), all.mid(1));
    // A program still running after 120 seconds is killed and counts as -1.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output) *output = p.readAll().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

PrivateCluster::PrivateCluster() {
    bin_ = ServerPrograms();
    if (bin_.empty() || !dir_.isValid()) {
        why_ = "no PostgreSQL server programs";
        return;
    }
    const std::string root = dir_.path().toStdString();
    data_ = root + "/data";
    sock_ = root + "/sock";
    // Mode 0755 lets the postgres user reach data and sock inside the directory when the test runs
    // as root.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    QDir().mkpath(QString::fromStdString(sock_));
    if (::geteuid() == 0) {
        // As root, the socket directory and a 0700 data directory are handed to postgres, under
        // whom the server runs.
        Run({"chown", "postgres:", sock_}, false);
        Run({"install", "-d", "-o", "postgres", "-m", "700", data_}, false);
    }
    std::string out;
    // Socket connections are trusted and TCP ones need a password; --no-sync skips flushing the
    // new files to disk.
    if (Run({bin_ + "/initdb", "-D", data_, "-U", "postgres", "--auth-local=trust",
             "--auth-host=scram-sha-256", "-E", "UTF8", "--no-locale", "--no-sync"},
            true, &out) != 0) {
        why_ = "initdb: " + out;
        return;
    }
    // Must be set before Start, because the server options carry the port.
    port_ = FreePort();
    ready_ = Start();
}

PrivateCluster::~PrivateCluster() {
    // Restores each saved variable, unsetting those that had no value before.
    if (running_) Ctl({"-m", "immediate", "-w", "stop"});
    for (const auto& [name, value] : savedEnv_)
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
}

bool PrivateCluster::Ctl(const std::vector<std::string>& args) {
    std::vector<std::string> command{bin_ + "/pg_ctl", "-D", data_};
    command.insert(command.end(), args.begin(), args.end());
    std::string out;
    const bool ok = Run(command, true, &out) == 0;
    // pg_ctl's merged output becomes the reason shown for the failure.
    if (!ok) why_ = "pg_ctl: " + out;
    return ok;
}

bool PrivateCluster::Stop() {
    // running_ stays true when the stop fails.
    running_ = !Ctl({"-m", "fast", "-w", "stop"});
    return !running_;
}

bool PrivateCluster::Start() {
    // The socket goes into sock_ and TCP listens only on loopback; durability settings are off for
    // speed.
    const std::string options = "-p " + std::to_string(port_) + " -k " + sock_ +
                                " -c listen_addresses=127.0.0.1 -c fsync=off" +
                                " -c synchronous_commit=off -c full_page_writes=off";
    // -w waits up to 60 seconds for the server to accept connections; its log goes into the data
    // directory.
    running_ = Ctl({"-l", data_ + "/server.log", "-w", "-t", "60", "-o", options, "start"});
    return running_;
}

std::string PrivateCluster::ConnInfo(const std::string& db) const {
    // host is a directory path, so libpq connects over the Unix socket in it.
    return "host=" + sock_ + " port=" + std::to_string(port_) + " user=postgres dbname=" + db;
}

bool PrivateCluster::LoadSchema(const std::string& db) {
    const char* src = std::getenv("VIDO_SOURCE_DIR");
    if (!src) {
        why_ = "VIDO_SOURCE_DIR is not set";
        return false;
    }
    // -X skips any psqlrc, and ON_ERROR_STOP makes a failing statement end psql with a nonzero
    // code that Run reports.
    auto psql = [&](const std::string& onDb, std::vector<std::string> more) {
        std::vector<std::string> command{"psql",
                                         "-X",
                                         "-q",
                                         "-v",
                                         "ON_ERROR_STOP=1",
                                         "-h",
                                         sock_,
                                         "-p",
                                         std::to_string(port_),
                                         "-U",
                                         "postgres",
                                         "-d",
                                         onDb};
        command.insert(command.end(), more.begin(), more.end());
        std::string out;
        if (Run(command, false, &out) == 0) return true;
        why_ = "psql: " + out;
        return false;
    };
    // The database is created from the maintenance database, with its name passed as a psql
    // variable.
    if (!psql("postgres",
              {"-v", "dbname=" + db, "-f", std::string(src) + "/db/create_database.sql"}))
        return false;
    QDir schema(QString(src) + "/db/schema");
    // Files load in name order, so their names set the order, and loading stops at the first
    // failure.
    for (const QString& f : schema.entryList({"*.sql"}, QDir::Files, QDir::Name))
        if (!psql(db, {"-f", schema.filePath(f).toStdString()})) return false;
    return true;
}

void PrivateCluster::UseAsTestCluster() {
    const std::pair<const char*, std::string> vars[] = {
        {"PGHOST", sock_}, {"PGPORT", std::to_string(port_)}, {"PGUSER", "postgres"}};
    for (const auto& [name, value] : vars) {
        // An unset variable is saved as nullopt, so the destructor unsets it instead of setting
        // it.
        if (const char* old = std::getenv(name)) savedEnv_.emplace_back(name, old);
        else savedEnv_.emplace_back(name, std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
}

}  // namespace vt
