#pragma once
// A PostgreSQL cluster of one test's own, in a temporary folder: for tests that stop and
// start the server, which the shared test cluster (serving tests that run in parallel) must
// never be. Started by the installed server programs; as root the server runs as postgres.

#include <QTemporaryDir>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vt {

class PrivateCluster {
public:
    PrivateCluster();  // initdb and start; Ready() tells whether it worked, Why() why not
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Why() const { return why_; }
    // Shuts the server down (fast: sessions are ended) and waits until it has.
    bool Stop();
    // Starts it again on the same port and waits until it takes connections.
    bool Start();

    const std::string& Socket() const { return sock_; }
    int Port() const { return port_; }
    // A connection text for a database of the cluster, over its socket folder.
    std::string ConnInfo(const std::string& db = "postgres") const;
    // A database made as the test script makes the template: db/create_database.sql and
    // every file of db/schema (from $VIDO_SOURCE_DIR).
    bool LoadSchema(const std::string& db);
    // Points the libpq environment (PGHOST, PGPORT, PGUSER) at this cluster until the
    // object goes, so fixtures that make their databases there use it.
    void UseAsTestCluster();

private:
    bool Ctl(const std::vector<std::string>& args);

    QTemporaryDir dir_;
    std::string bin_, data_, sock_;
    int port_ = 0;
    bool ready_ = false;
    bool running_ = false;
    std::string why_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

}  // namespace vt
