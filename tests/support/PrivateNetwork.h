#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// Network namespaces a test makes for itself, so that it can give interfaces any address,
// change them and send anywhere without touching the machine's own network. They are
// anonymous: each ends with the last process, thread or descriptor that holds it, so
// nothing is left behind even when a test fails or crashes. Making them needs root.

// What a test body in a private network ended with: skipped (the namespace or its
// interfaces could not be made), or the failure it found (empty when it passed).
struct PrivateRun {
    bool skipped = false;
    std::string failure;
};

// Runs body in a forked child that has a network namespace of its own with only lo, up.
// The body returns its failure, empty when it passed, or SkipText(...) when what it needs
// is missing.
PrivateRun RunInPrivateNetwork(const std::function<std::string()> &body);
std::string SkipText(const std::string &why);
// The test's verdict on such a run: skipped with the reason, or failed with the failure
// the body found.
void ExpectPassed(const PrivateRun &run);

// Moves the calling thread, and the threads it starts from now on, into a network
// namespace of its own with lo up; for tests that cannot fork (the window tests). The
// namespace ends with the test's process. False without the right.
bool EnterPrivateNetwork();

// Runs an `ip` command line (or another command of the test's set-up); true when it
// succeeded. Its output is discarded.
bool SetUpNetwork(const std::string &command);

// A second namespace beside the test's, for the far side of a veth pair: a printer on a
// network of its own. Hold it for as long as the printer runs.
class PeerNetwork {
  public:
    PeerNetwork();
    ~PeerNetwork();
    PeerNetwork(const PeerNetwork &) = delete;
    PeerNetwork &operator=(const PeerNetwork &) = delete;

    bool ok() const { return namespaceFd_ >= 0; }
    // What `ip link ... netns` takes to name the namespace.
    std::string name() const { return std::to_string(holder_); }
    // Runs body on a thread inside the namespace and waits for it; threads and sockets
    // the body makes stay inside.
    void Run(const std::function<void()> &body) const;

  private:
    pid_t holder_ = -1;
    int release_ = -1;
    int namespaceFd_ = -1;
};

// Takes CAP_NET_ADMIN from this process and from every program it starts, as for a user
// without the right.
bool DropNetworkAdminRight();
