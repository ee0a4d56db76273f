#pragma once
// A second database of the test cluster standing in for the master server, reached over
// TCP (127.0.0.1 or $VIDO_PG_TCP_HOST, port $PGPORT) by a login role of its own whose
// password holds a blank, a quote and a backslash. Both are made from the template when
// the object is made and dropped with it.

#include <string>
#include <vector>

namespace vt {

class MasterDb {
public:
    MasterDb();
    ~MasterDb();
    MasterDb(const MasterDb&) = delete;
    MasterDb& operator=(const MasterDb&) = delete;

    // Empty when the database and the role are ready; otherwise why not.
    const std::string& Error() const { return error_; }

    const std::string& Db() const { return db_; }
    const std::string& Role() const { return role_; }
    const std::string& Password() const { return password_; }
    std::string Host() const;
    int Port() const;

    // Runs a statement on the master database as the cluster's administrator; the first
    // cell of the first row ("" for none), or the error text prefixed with "ERROR: ".
    std::string Scalar(const std::string& sql) const;
    // The backends connected to the master database as the master role.
    int Sessions() const;

private:
    std::string db_;
    std::string role_;
    std::string password_ = "a b'c\\d";
    std::string error_;
};

}  // namespace vt
