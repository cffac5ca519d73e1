#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <map>

#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/ref.hpp"
#include "support/test_runtime.hpp"

namespace {

using testing_support::TestRuntime;

struct Recorder : engine::Component {
    std::vector<std::string>* out;
    explicit Recorder(std::vector<std::string>* o) : out(o) {}
    void awake() override { out->push_back("awake"); }
    void on_enable() override { out->push_back("enable"); }
    void start() override { out->push_back("start"); }
    void update() override { out->push_back("update"); }
    void on_disable() override { out->push_back("disable"); }
    void on_destroy() override { out->push_back("destroy"); }
};

using Calls = std::vector<std::string>;

TEST(Lifecycle, OrderAcrossShowHideReshowAndDestroy) {
    Calls calls;  // outlives the runtime, whose teardown still calls back
    TestRuntime t;
    auto& root = t.make_scene();
    auto& node = root.add_child("thing");
    node.add_component<Recorder>(&calls);
    EXPECT_EQ(calls, (Calls{"awake", "enable"}));
    t.step();
    EXPECT_EQ(calls, (Calls{"awake", "enable", "start", "update"}));
    calls.clear();
    node.set_active(false);
    t.step();
    node.set_active(true);
    t.step();
    EXPECT_EQ(calls, (Calls{"disable", "enable", "update"}));  // no second awake or start
    calls.clear();
    node.destroy();
    EXPECT_EQ(calls, (Calls{"disable", "destroy"}));
}

TEST(Lifecycle, HiddenObjectGetsNothingUntilShown) {
    Calls calls;  // outlives the runtime, whose teardown still calls back
    TestRuntime t;
    auto& root = t.make_scene();
    auto& parent = root.add_child("panel");
    parent.set_active(false);
    auto& child = parent.add_child("thing");
    child.add_component<Recorder>(&calls);
    t.step(3);
    EXPECT_TRUE(calls.empty());
    parent.set_active(true);
    t.step();
    EXPECT_EQ(calls, (Calls{"awake", "enable", "start", "update"}));
}

TEST(Lifecycle, SceneLoadDestroysTheOldScene) {
    Calls calls;  // outlives the runtime, whose teardown still calls back
    TestRuntime t;
    auto& root = t.make_scene();
    root.add_child("thing").add_component<Recorder>(&calls);
    t.step();
    calls.clear();
    t.make_scene();
    EXPECT_EQ(calls, (Calls{"disable", "destroy"}));
}

TEST(Ref, EmptiesWhenTheNodeGoesAndThrowsOnUse) {
    TestRuntime t;
    auto& root = t.make_scene();
    auto& n = root.add_child("label");
    n.add_text();
    engine::Ref<engine::Text> ref(n);
    ASSERT_TRUE(ref);
    n.destroy();
    EXPECT_FALSE(ref);
    EXPECT_THROW(ref->set_text("x"), engine::NullReference);
}

}  // namespace

// ---- the tree changed from inside each callback ----

namespace tree_changes {

using Log = std::map<std::string, Calls>;

// Records its callbacks under its node's name and runs `act` once, in the callback `when`.
struct Actor : engine::Component {
    Log* log;
    std::string when;
    std::function<void(engine::Node&)> act;
    Actor(Log* l, std::string w = {}, std::function<void(engine::Node&)> a = {})
        : log(l), when(std::move(w)), act(std::move(a)) {}
    void note(const char* what) {
        (*log)[node()->name()].push_back(what);
        if (act && when == what) std::exchange(act, {})(*node());
    }
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
};

// What may follow what in one component's life; "" is the beginning.
std::string check_life(const Calls& calls, bool whole_life) {
    std::string state;  // "", awake, enabled, disabled, destroyed
    bool started = false;
    for (const auto& c : calls) {
        const bool ok = (c == "awake" && state.empty()) ||
                        (c == "enable" && (state == "awake" || state == "disabled")) ||
                        (c == "start" && state == "enabled" && !started) ||
                        (c == "update" && state == "enabled" && started) ||
                        (c == "disable" && state == "enabled") ||
                        (c == "destroy" && (state == "awake" || state == "disabled"));
        if (!ok) return c + " after " + (state.empty() ? "nothing" : state);
        if (c == "awake") state = "awake";
        if (c == "enable") state = "enabled";
        if (c == "start") started = true;
        if (c == "disable") state = "disabled";
        if (c == "destroy") state = "destroyed";
    }
    if (whole_life && !state.empty() && state != "destroyed") return "no destroy at the end";
    return {};
}

struct Change {
    const char* name;
    std::function<void(engine::Node& self)> act;
};

TEST(TreeChanges, AnyCallbackMayChangeTheTreeAndEveryLifeStaysWhole) {
    Log* shared = nullptr;
    const std::vector<Change> changes = {
        {"destroy a later sibling", [](engine::Node& n) { n.parent()->find("C")->destroy(); }},
        {"destroy an earlier sibling", [](engine::Node& n) { n.parent()->find("A")->destroy(); }},
        {"destroy itself", [](engine::Node& n) { n.destroy(); }},
        {"destroy its parent", [](engine::Node& n) { n.parent()->destroy(); }},
        {"hide a later sibling", [](engine::Node& n) { n.parent()->find("C")->set_active(false); }},
        {"hide its parent", [](engine::Node& n) { n.parent()->set_active(false); }},
        {"show a hidden sibling", [](engine::Node& n) { n.parent()->find("D")->set_active(true); }},
        {"add a sibling with a component",
         [&shared](engine::Node& n) { n.parent()->add_child("E").add_component<Actor>(shared); }},
        {"add a sibling that has a parent to another parent",
         [](engine::Node& n) { n.parent()->parent()->add_child(n.parent()->children()[2]); }},
    };
    for (const char* when : {"awake", "enable", "start", "update", "disable", "destroy"})
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(change.name) + " in " + when);
            Log log;  // outlives the runtime, whose teardown still calls back
            shared = &log;
            {
                TestRuntime t;
                auto& root = t.make_scene();
                auto& panel = root.add_child("P");
                panel.set_active(false);
                for (const char* name : {"A", "B", "C", "D"}) {
                    auto& n = panel.add_child(name);
                    if (std::string(name) == "B") n.add_component<Actor>(&log, when, change.act);
                    else n.add_component<Actor>(&log);
                    if (std::string(name) == "D") n.set_active(false);
                }
                auto alive = [&] { return t.rt.scene()->find("Canvas/P") != nullptr; };
                panel.set_active(true);
                t.step(2);
                if (alive()) panel.set_active(false);
                if (alive()) panel.set_active(true);
                t.step();
                if (alive()) panel.destroy();
                t.step();
                EXPECT_EQ(t.rt.scene()->find("Canvas/P"), nullptr);
                EXPECT_EQ(t.rt.running_sequences(), 0u);
            }
            EXPECT_FALSE(log["B"].empty());
            for (const auto& [name, calls] : log) EXPECT_EQ(check_life(calls, true), "") << name;
        }
}

TEST(TreeChanges, ANodeThatHasAParentIsRefusedASecondOneWithAWayOut) {
    Log log;
    TestRuntime t;
    auto& root = t.make_scene();
    auto& panel = root.add_child("P");
    panel.add_child("C").add_component<Actor>(&log);
    t.step();
    const auto c = panel.children()[0];
    EXPECT_EQ(&root.add_child(c), c.get());
    EXPECT_TRUE(t.logged("'Canvas/P/C' already has a parent, so it is not added to 'Canvas': add a new node there instead"));
    EXPECT_EQ(root.children().size(), 1u);
    EXPECT_EQ(c->parent(), &panel);
    panel.destroy();
    t.step();
    EXPECT_TRUE(root.children().empty());
    EXPECT_EQ(log["C"], (Calls{"awake", "enable", "start", "update", "disable", "destroy"}));
}

TEST(TreeChanges, ADisableThatDestroysALaterSiblingLetsTheWalkFinishFirst) {
    Log log;
    TestRuntime t;
    auto& panel = t.make_scene().add_child("P");
    panel.add_child("A").add_component<Actor>(&log, "disable",
                                              [](engine::Node& n) { n.parent()->find("B")->destroy(); });
    panel.add_child("B").add_component<Actor>(&log);
    t.step();
    log.clear();
    panel.set_active(false);
    EXPECT_EQ(log["B"], (Calls{"disable", "destroy"}));
    EXPECT_EQ(panel.find("B"), nullptr);
}

TEST(TreeChanges, ADestroyAskedForDuringUpdatesWaitsForTheEndOfTheFrame) {
    Log log;
    TestRuntime t;
    auto& root = t.make_scene();
    root.add_child("A").add_component<Actor>(&log);
    root.add_child("B").add_component<Actor>(&log);
    t.step();
    root.find("A")->get_component<Actor>()->when = "update";
    root.find("A")->get_component<Actor>()->act = [](engine::Node& n) { n.parent()->find("B")->destroy(); };
    log.clear();
    t.step();
    EXPECT_EQ(log["B"], (Calls{"update", "disable", "destroy"}));
    EXPECT_EQ(root.find("B"), nullptr);
}

TEST(TreeChanges, ShowingANodeInsideASubtreeBeingHiddenIsRefusedWithAWayOut) {
    Log log;
    TestRuntime t;
    auto& panel = t.make_scene().add_child("P");
    panel.add_child("A").add_component<Actor>(&log, "disable",
                                              [](engine::Node& n) { n.parent()->find("B")->set_active(true); });
    panel.add_child("B").set_active(false);
    panel.find("B")->add_component<Actor>(&log);
    t.step();
    panel.set_active(false);
    EXPECT_TRUE(t.logged("'Canvas/P/B' cannot be shown while 'Canvas/P' is being hidden"));
    EXPECT_TRUE(t.logged("from a sequence's next step"));
    EXPECT_FALSE(panel.find("B")->active_self());
    EXPECT_TRUE(log["B"].empty());
    panel.set_active(true);
    panel.find("B")->set_active(true);
    EXPECT_EQ(log["B"], (Calls{"awake", "enable"}));
}

TEST(TreeChanges, ReplacingTheSceneOrSteppingFromACallbackIsRefused) {
    Log log;
    TestRuntime t;
    auto& root = t.make_scene();
    bool stepped = false;
    root.add_child("A").add_component<Actor>(&log, "start", [&](engine::Node&) {
        t.rt.set_scene(nullptr);
        t.rt.frame();
        stepped = true;
    });
    t.step();
    EXPECT_TRUE(stepped);
    EXPECT_TRUE(t.logged("call load_scene(index), which replaces it at the end of the frame"));
    EXPECT_TRUE(t.logged("Runtime::frame was called from inside a frame"));
    ASSERT_NE(t.rt.scene(), nullptr);
    EXPECT_EQ(log["A"], (Calls{"awake", "enable", "start", "update"}));
}

// A component shown from a start callback starts in the same frame when it comes later in the
// tree, in the next when it comes earlier: where one walk of the tree in order would reach it.
TEST(TreeChanges, ShownDuringStartsItStartsWhereAWalkInTreeOrderWouldReachIt) {
    struct Case {
        const char* shown;
        Calls first_frame;
    };
    for (const Case& c : {Case{"C", {"awake", "enable", "start", "update"}}, Case{"A", {"awake", "enable"}}}) {
        SCOPED_TRACE(c.shown);
        Log log;
        TestRuntime t;
        auto& root = t.make_scene();
        const std::string shown = c.shown;
        for (const char* name : {"A", "B", "C"}) {
            auto& n = root.add_child(name);
            if (name != shown) n.add_component<Actor>(&log);
        }
        auto& target = *root.find(shown);
        target.set_active(false);
        target.add_component<Actor>(&log);
        root.find("B")->get_component<Actor>()->when = "start";
        root.find("B")->get_component<Actor>()->act = [&target](engine::Node&) { target.set_active(true); };
        t.step();
        EXPECT_EQ(log[shown], c.first_frame);
    }
}


// The same changes from code that runs outside the lifecycle walks: a sequence's steps, and tasks
// queued or delayed on the main thread. That code keeps running after the change, so its
// component must outlive the change until the frame is done.
struct Stepper : Actor {
    std::string place;
    std::function<void(engine::Node&)> change;
    Calls* trail;  // what the code saw after its change, and whether its sequence went on
    bool* freed;
    Stepper(Log* l, std::string p, std::function<void(engine::Node&)> c, Calls* t, bool* f)
        : Actor(l), place(std::move(p)), change(std::move(c)), trail(t), freed(f) {}
    ~Stepper() override { *freed = true; }
    void run() {
        std::exchange(change, {})(*node());
        trail->push_back(*freed ? "freed" : node()->name());
    }
    engine::Sequence steps(bool wait_first) {
        if (wait_first) co_await engine::seconds(0.05);
        run();
        co_await engine::next_frame();
        trail->push_back("went on");
    }
    void start() override {
        Actor::start();
        if (place == "first step") start_sequence(steps(false));
        else if (place == "later step") start_sequence(steps(true));
        else if (place == "queued task") engine::runtime().post([this] { run(); });
        else engine::runtime().post_after(0.05, [this] { run(); });
    }
};

TEST(TreeChanges, StepsAndTasksMayChangeTheTreeAndTheirComponentOutlivesTheChange) {
    Log* shared = nullptr;
    struct Row {
        Change change;
        bool stops_the_sequence;  // the change takes the sequence's node out of the running tree
        const char* gone;         // the node the frame's end must have taken away, if any
    };
    const std::vector<Row> rows = {
        {{"destroy itself", [](engine::Node& n) { n.destroy(); }}, true, "Canvas/P/B"},
        {{"destroy its parent", [](engine::Node& n) { n.parent()->destroy(); }}, true, "Canvas/P"},
        {{"destroy a sibling", [](engine::Node& n) { n.parent()->find("C")->destroy(); }}, false, "Canvas/P/C"},
        {{"destroy the root", [](engine::Node& n) { n.parent()->parent()->destroy(); }}, true, nullptr},
        {{"hide itself", [](engine::Node& n) { n.set_active(false); }}, true, nullptr},
        {{"show a hidden sibling", [](engine::Node& n) { n.parent()->find("D")->set_active(true); }}, false, nullptr},
        {{"add a sibling with a component",
          [&shared](engine::Node& n) { n.parent()->add_child("E").add_component<Actor>(shared); }},
         false, nullptr},
        {{"attach a component to its parent",
          [&shared](engine::Node& n) { n.parent()->add_component<Actor>(shared); }},
         false, nullptr},
    };
    for (const char* place : {"first step", "later step", "queued task", "delayed task"})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.change.name) + " in a " + place);
            Log log;  // outlives the runtime, whose teardown still calls back
            shared = &log;
            Calls trail;
            bool freed = false;
            {
                TestRuntime t;
                auto& panel = t.make_scene().add_child("P");
                for (const char* name : {"A", "B", "C", "D"}) {
                    auto& n = panel.add_child(name);
                    if (std::string(name) == "B") n.add_component<Stepper>(&log, place, row.change.act, &trail, &freed);
                    else n.add_component<Actor>(&log);
                    if (std::string(name) == "D") n.set_active(false);
                }
                t.step(6);
                ASSERT_FALSE(trail.empty()) << "the change never ran";
                EXPECT_EQ(trail.front(), "B") << "its component was freed while its code ran";
                const bool in_sequence = std::string(place).ends_with("step");
                const bool went_on = std::count(trail.begin(), trail.end(), "went on") == 1;
                EXPECT_EQ(went_on, in_sequence && !row.stops_the_sequence);
                if (row.gone) {
                    EXPECT_EQ(t.rt.scene()->find(row.gone), nullptr);
                }
                auto alive = [&] { return t.rt.scene()->find("Canvas/P") != nullptr; };
                if (alive()) panel.set_active(false);
                if (alive()) panel.set_active(true);
                t.step();
                if (alive()) panel.destroy();
                t.step();
                EXPECT_EQ(t.rt.running_sequences(), 0u);
            }
            for (const auto& [name, calls] : log) EXPECT_EQ(check_life(calls, true), "") << name;
        }
}

// Only an enabled component starts a sequence: one being disabled or destroyed is still on an
// active node during its callback, and what it started would run on after it.
TEST(TreeChanges, ASequenceStartedWhileItsComponentLeavesDoesNothingAndSaysSo) {
    for (const char* when : {"disable", "destroy"}) {
        SCOPED_TRACE(when);
        Log log;
        int steps = 0;
        auto counts = [](int& n) -> engine::Sequence {
            for (;;) {
                ++n;
                co_await engine::next_frame();
            }
        };
        TestRuntime t;
        auto& panel = t.make_scene().add_child("P");
        panel.add_child("A").add_component<Actor>(&log, when, [&](engine::Node& n) {
            n.get_component<Actor>()->start_sequence(counts(steps));
        });
        t.step();
        if (std::string(when) == "disable") panel.set_active(false);
        else panel.destroy();
        t.step(3);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(t.rt.running_sequences(), 0u);
        EXPECT_TRUE(t.logged("Coroutine couldn't be started because the game object 'A' is inactive!"));
    }
}

// An exception escaping app code is logged with what threw it and where.
TEST(TreeChanges, AnEscapingErrorNamesItsCallbackAndNode) {
    struct Case {
        const char* when;
        const char* logged;
    };
    for (const Case& c : {Case{"start", "boom (in start on 'Canvas/P/A')"},
                          Case{"update", "boom (in update on 'Canvas/P/A')"},
                          Case{"disable", "boom (in on_disable on 'Canvas/P/A')"},
                          Case{"destroy", "boom (in on_destroy on 'Canvas/P/A')"}}) {
        SCOPED_TRACE(c.when);
        Log log;
        TestRuntime t;
        auto& panel = t.make_scene().add_child("P");
        panel.add_child("A").add_component<Actor>(&log, c.when, [](engine::Node&) { throw std::runtime_error("boom"); });
        t.step(2);
        panel.destroy();
        EXPECT_TRUE(t.logged(c.logged));
    }
}

}  // namespace tree_changes
