/*
 * Lends out connections so that each is used by one borrower at a time. Borrow takes one from the
 * free list, waiting while it is empty, and the Lease puts it back when it is destroyed. The pool
 * stores plain pointers and deletes none of them, so their owner must keep them alive.
 */
#pragma once
// A fixed set of database connections shared by the worker threads: a
// thread borrows one for a call and gives it back.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace kubrin::server {

template <class Connection>
class ConnectionPool {
public:
    // Must not outlive the pool it came from.
    class Lease {
    public:
        Lease(ConnectionPool& pool, Connection* connection) : mPool(pool), mConnection(connection) {}
        ~Lease() { mPool.Return(mConnection); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection* operator->() const { return mConnection; }
        Connection& operator*() const { return *mConnection; }
        Connection* get() const { return mConnection; }

    private:
        ConnectionPool& mPool;
        Connection* mConnection;
    };

    void Add(Connection* connection) {
        std::lock_guard lock(mMutex);
        mAll.push_back(connection);
        mFree.push_back(connection);
    }
    Lease Borrow() {
        std::unique_lock lock(mMutex);
        mAvailable.wait(lock, [&] { return !mFree.empty(); });
        Connection* connection = mFree.back();
        mFree.pop_back();
        // The Lease is built directly in the caller, so no copy exists that could return the
        // connection twice.
        return Lease(*this, connection);
    }
    const std::vector<Connection*>& All() const { return mAll; }

private:
    void Return(Connection* connection) {
        {
            std::lock_guard lock(mMutex);
            mFree.push_back(connection);
        }
        mAvailable.notify_one();
    }

    std::mutex mMutex;
    std::condition_variable mAvailable;
    std::vector<Connection*> mAll;
    std::vector<Connection*> mFree;
};

}  // namespace kubrin::server
