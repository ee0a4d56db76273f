#pragma once
// The program's own connection to its database server, as the server access dialog uses it
// before any login: the server's password method and the reload of its configuration.

#include <memory>
#include <string>

namespace relata {
class TRelata;
}

namespace vido {

class ServerLink {
public:
    // Connects with the program's settings; Connected() tells whether it worked.
    ServerLink();
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    bool Connected() const;
    // The server's password_encryption; "scram-sha-256" when it cannot be read.
    std::string PasswordMethod() const;
    // Makes the server read its configuration again when it is the server of hbaFile (as
    // far as the role may see) and the role may do it; true when the server took the signal.
    bool Reload(const std::string& hbaFile) const;
    // The server's data_directory; "" without a connection or for a role that may not read it.
    std::string DataDirectory() const;

private:
    std::string Scalar(const std::string& sql) const;
    std::shared_ptr<relata::TRelata> conn_;
};

}  // namespace vido
