/*
 * Tests for the UI messaging code: a string-keyed callback bus, a subject that tells observer
 * objects about changes, a tree of such subjects looked up by integer tag, and a small message
 * value converted to and from JSON. The bus is a shared singleton, so its fixture resets the
 * singletons after each test, while the other tests build their own objects. Callbacks and
 * observers append short strings to a log. Comparing that log with an expected list checks call
 * order, key or id, and payload together.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "ui/Message.h"
#include "ui/Observable.h"
#include "ui/Publisher.h"

using namespace kubrin;
using Notification::EventKeyDef;
using Notification::Publisher;

namespace {

class PublisherTest : public ::testing::Test {
protected:
    void TearDown() override { Singletons::ResetAll(); }
    // Bound while the fixture is constructed, so after a reset inside a test the bus must be
    // fetched again through Instance().
    Publisher& bus = Publisher::Instance();
    std::vector<std::string> calls;
    // Recorder("a") called with key "k" and no data appends "a:k:null"; with a payload the ending
    // is ":data", and the value itself is not recorded. The callback keeps a pointer to the
    // fixture, so it must not run after the test object is gone.
    Publisher::OnReceive Recorder(std::string name) {
        return [this, name](const std::string& key, const std::any& data) {
            calls.push_back(name + ":" + key + (data.has_value() ? ":data" : ":null"));
        };
    }
};

}  // namespace

// [SECTION] Publisher

TEST_F(PublisherTest, CallsInRegistrationOrderWithKeyAndNull) {
    bus.Register(EventKeyDef::LOCALIZATION, Recorder("a"));
    bus.Register(EventKeyDef::LOCALIZATION, Recorder("b"));
    bus.Register(EventKeyDef::LOCALIZATION, Recorder("c"));
    // Sits under another key, so the first comparison would show a stray "x:" entry if Publish
    // reached callbacks of other keys.
    bus.Register("other", Recorder("x"));
    bus.Publish(EventKeyDef::LOCALIZATION);
    const std::string k = EventKeyDef::LOCALIZATION;
    EXPECT_EQ(calls, (std::vector<std::string>{"a:" + k + ":null", "b:" + k + ":null", "c:" + k + ":null"}));
    calls.clear();
    bus.Publish("other", std::any(5));
    EXPECT_EQ(calls, (std::vector<std::string>{"x:other:data"}));
}

TEST_F(PublisherTest, TwiceRegisteredIsCalledTwiceAndUnregisteredOnce) {
    int count = 0;
    auto callback = [&](const std::string&, const std::any&) { ++count; };
    // The id names one registration, not the callable: removing it takes the count per publish
    // from 2 to 1, although both registrations use the same lambda.
    const ListenerId first = bus.Register("k", callback);
    bus.Register("k", callback);
    bus.Publish("k");
    EXPECT_EQ(count, 2);
    bus.Unregister("k", first);
    count = 0;
    bus.Publish("k");
    EXPECT_EQ(count, 1);
}

TEST_F(PublisherTest, LastCallbackGoneRemovesTheKey) {
    const ListenerId id = bus.Register("k", Recorder("a"));
    EXPECT_TRUE(bus.HasKey("k"));
    bus.Unregister("k", id);
    EXPECT_FALSE(bus.HasKey("k"));
    bus.Publish("k");
    EXPECT_TRUE(calls.empty());
    // Unknown keys and ids: nothing happens.
    bus.Unregister("never", id);
    // This id was valid once but is already removed, and its key went with it.
    bus.Unregister("k", id);
    bus.Publish("never");
}

TEST_F(PublisherTest, CallbackUnregisteringItselfDuringPublish) {
    // Declared ahead of the call because the lambda needs the id that Register has yet to return.
    // It captures the variable by reference and reads it during Publish, when it is already
    // assigned.
    ListenerId self;
    self = bus.Register("k", [&](const std::string&, const std::any&) {
        calls.push_back("self");
        bus.Unregister("k", self);
    });
    bus.Register("k", Recorder("after"));
    bus.Publish("k");
    EXPECT_EQ(calls.size(), 2u);   // the walk finishes
    calls.clear();
    bus.Publish("k");
    EXPECT_EQ(calls, (std::vector<std::string>{"after:k:null"}));
}

TEST_F(PublisherTest, FailingCallbackStopsThePublishAndReachesThePublisher) {
    bus.Register("k", Recorder("a"));
    // Placed between two recorders to show both sides of the failure: "a" has already run and its
    // entry stays, while "c" is not reached.
    bus.Register("k", [](const std::string&, const std::any&) { throw std::runtime_error("boom"); });
    bus.Register("k", Recorder("c"));
    EXPECT_THROW(bus.Publish("k"), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:k:null"}));
}

TEST_F(PublisherTest, ResetGivesAFreshBus) {
    bus.Register("k", Recorder("a"));
    Singletons::ResetAll();
    EXPECT_FALSE(Publisher::Instance().HasKey("k"));
}

// [SECTION] Observable and Tree

namespace {

struct RecordingObserver : Observer {
    explicit RecordingObserver(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void OnUpdate(Observable& source, const std::any& arg) override {
        // any_cast throws std::bad_any_cast unless the payload is exactly a std::string, so tests
        // wrap their text in std::string; a bare literal would be stored as const char*.
        std::string a = arg.has_value() ? std::any_cast<std::string>(arg) : "null";
        log.push_back(name + "@" + std::to_string(source.ID()) + ":" + a);
    }
    // Held by reference, so the vector must outlive the observer; several observers can share one
    // log, which makes their relative order visible.
    std::vector<std::string>& log;
    std::string name;
};

}  // namespace

TEST(Observable, NotifiesInOrderWithoutDuplicates) {
    std::vector<std::string> log;
    RecordingObserver a(log, "a"), b(log, "b");
    Observable subject(42);
    subject.Register(&a);
    subject.Register(&b);
    subject.Register(&a);   // already there
    EXPECT_EQ(subject.GetObserversCount(), 2);
    subject.NotifyObservers(std::any(std::string("1001.cat")));
    subject.NotifyObservers();
    EXPECT_EQ(log, (std::vector<std::string>{"a@42:1001.cat", "b@42:1001.cat", "a@42:null", "b@42:null"}));

    subject.Unregister(&a);
    subject.Unregister(&a);   // absent: ignored
    EXPECT_EQ(subject.GetObserversCount(), 1);
    EXPECT_THROW(subject.Register(nullptr), std::invalid_argument);
}

TEST(Observable, DefaultIdsDifferAndChangesDuringNotifyAreRefused) {
    Observable one, two;
    EXPECT_NE(one.ID(), two.ID());

    struct Meddler : Observer {
        Observer* other = nullptr;
        // Changes the observer list while it is being notified. The refusal is thrown inside this
        // call and travels out through NotifyObservers to the test.
        void OnUpdate(Observable& source, const std::any&) override { source.Register(other); }
    } meddler;
    std::vector<std::string> log;
    RecordingObserver late(log, "late");
    meddler.other = &late;
    one.Register(&meddler);
    EXPECT_THROW(one.NotifyObservers(), std::logic_error);
    // The guard leaves the subject usable.
    one.Unregister(&meddler);
    one.Register(&late);
    one.NotifyObservers();
    EXPECT_EQ(log, (std::vector<std::string>{"late@" + std::to_string(one.ID()) + ":null"}));
}

TEST(ObservableTree, BranchesByTag) {
    std::vector<std::string> log;
    RecordingObserver tile(log, "tile");
    Observable::Tree tree;

    // No branch 7 yet: nothing registers, nothing is told.
    EXPECT_FALSE(tree.Register(7, &tile));
    EXPECT_FALSE(tree.Unregister(7, &tile));
    tree.NotifyObservers(7);
    EXPECT_TRUE(log.empty());

    tree.AddSimpleBranch(3);
    // The branch's subject takes the tag as its id, which is why the log entry below reads
    // "tile@3".
    EXPECT_TRUE(tree.Register(3, &tile));
    tree.NotifyObservers(3, std::any(std::string("1001.cat")));
    EXPECT_EQ(log, (std::vector<std::string>{"tile@3:1001.cat"}));

    // AddBranch renames the subject and replaces the earlier branch with its observers.
    auto loader = std::make_shared<Observable>(99);
    tree.AddBranch(3, loader);
    EXPECT_EQ(loader->ID(), 3);
    log.clear();
    tree.NotifyObservers(3);
    EXPECT_TRUE(log.empty());

    tree.RemoveObservableBranch(3, nullptr);
    EXPECT_EQ(tree.GetBranch(3), nullptr);
    EXPECT_FALSE(tree.Register(3, &tile));
}

// [SECTION] Message

TEST(Message, ObtainReadsTheFourKeys) {
    // Absent keys keep their defaults, 0 for the numbers and empty text for extra. A null extra
    // also reads as empty text, and unknown keys are ignored.
    struct Case {
        const char* text;
        Message expected;
    };
    const Case cases[] = {
        {R"({"what":13,"extra":"99"})", {13, 0, 0, "99"}},
        {R"({"what":4306,"arg1":7882,"arg2":156,"extra":null})", {4306, 7882, 156, ""}},
        {R"({"arg2":-5})", {0, 0, -5, ""}},
        {R"({"what":12,"extra":1000})", {12, 0, 0, "1000"}},   // a bare number is its text
        {R"({"what":4405,"arg1":1,"unknown":[1,2]})", {4405, 1, 0, ""}},
    };
    for (const Case& c : cases) {
        Message m = Message::Obtain(c.text);
        EXPECT_EQ(m, c.expected) << c.text;
    }
}

TEST(Message, ObtainRefusesWhatIsNotAMessage) {
    // "13" and "\"text\"" are valid JSON but not objects, so they are refused like the malformed
    // and truncated texts.
    const char* bad[] = {"", "not json", "[1,2,3]", "13", R"("text")", R"({"what":)"};
    for (const char* text : bad) {
        // A new capture for each text, so a warning logged for one cannot satisfy the check for
        // the next.
        Log::Capture capture;
        EXPECT_EQ(Message::Obtain(text), Message{}) << text;
        EXPECT_TRUE(capture.Contains("not a JSON object")) << text;
    }
    // Fields of the wrong kind are dropped one by one; the rest is kept.
    Log::Capture capture;
    // arg1 is text instead of a number, and arg2 is 2^32, which does not fit in 32 bits. Both fall
    // back to 0 with a log line naming the field, while what and extra survive.
    Message m = Message::Obtain(R"({"what":4104,"arg1":"3","arg2":4294967296,"extra":"set_coin"})");
    EXPECT_EQ(m, (Message{4104, 0, 0, "set_coin"}));
    EXPECT_TRUE(capture.Contains("\"arg1\""));
    EXPECT_TRUE(capture.Contains("\"arg2\""));
}

TEST(Message, JsonRoundTrip) {
    // Covers both ends of the 32-bit range, plus quotes and a non-ASCII letter that must survive
    // escaping.
    const Message messages[] = {{12, 0, 0, "1700000000000"}, {4306, 7882, 156, ""}, {-1, INT32_MIN, INT32_MAX, "\"q\" é"}};
    for (const Message& m : messages) EXPECT_EQ(Message::Obtain(m.ToJson()), m) << m.ToJson();
    // Empty extra is written as null, which Obtain reads back as empty text. Comparing the exact
    // string also fixes the key order, which is alphabetical.
    EXPECT_EQ((Message{13, 0, 0, ""}).ToJson(), R"({"arg1":0,"arg2":0,"extra":null,"what":13})");
}
