/*
 * Steps a damped spring through time and checks its value, speed, clock and rest state. Reset
 * takes the start value, velocity and target, and Next advances one step and returns the new
 * value. Coming to rest takes two steps: FinishNextFrame is set when the value snaps to the
 * target, and the following Next turns that into Finished. A spring at rest does not advance its
 * clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Damping.h"

using namespace kubrin;

TEST(Damping, FrictionSetsTheSpringConstant) {
    struct Case {
        float overshoot, friction, tension, storedFriction;
    };
    // Every row fits (1 + overshoot) * friction^2 / 4: for overshoot 2 and friction 15 that is 3 *
    // 56.25 = 168.75. A negative friction is stored as 0, which also makes the tension 0.
    const Case cases[] = {{2, 15, 168.75f, 15}, {0, 50, 625, 50}, {0, 80, 1600, 80}, {1, -5, 0, 0}};
    for (const Case& c : cases) {
        Damping d(c.overshoot, c.friction);
        EXPECT_FLOAT_EQ(d.Tension(), c.tension);
        EXPECT_EQ(d.Friction(), c.storedFriction);
    }
    Damping d(0, Damping::FastFriction);
    d.SetFriction(2, Damping::SlowFriction);
    EXPECT_FLOAT_EQ(d.Tension(), 168.75f);
    // Brings back both values given to the constructor, the overshoot as well as the friction.
    d.RevertToInitFriction();
    EXPECT_FLOAT_EQ(d.Tension(), 1600);
    EXPECT_EQ(d.Overshoot(), 0);
}

TEST(Damping, NewSpringRestsAtZero) {
    Damping d;
    EXPECT_TRUE(d.Finished());
    EXPECT_EQ(d.Friction(), Damping::TouchFriction);
    EXPECT_EQ(d.Tolerance, Damping::DefaultTolerance);
    EXPECT_EQ(d.Next(1.0f / 60), 0.0f);
    EXPECT_EQ(d.Time(), 0.0f);
}

TEST(Damping, FollowsTheCriticallyDampedSolution) {
    // Overshoot 0: tension = friction^2 / 4, so x(t) = (x0 + (v0 + w x0) t) e^(-w t), w = friction / 2.
    Damping d(0, 30);
    d.Reset(1.0f, 2.0f, 0.0f);
    const double w = 15.0, x0 = 1.0, v0 = 2.0;
    for (int i = 1; i <= 12; ++i) {
        d.Next(1.0f / 60);
        const double t = i / 60.0;
        // The spring is integrated numerically, so it is compared with the exact curve within a
        // small margin.
        EXPECT_NEAR(d.Value(), (x0 + (v0 + w * x0) * t) * std::exp(-w * t), 2e-4) << "step " << i;
    }
    EXPECT_NEAR(d.Time(), 0.2f, 1e-6);
}

TEST(Damping, StepIsOneSixtiethForNonPositiveDtAndAtMostOneThirtieth) {
    struct Case {
        float dt, step;
    };
    const Case cases[] = {{0.0f, 1.0f / 60}, {-1.0f, 1.0f / 60}, {0.1f, 1.0f / 30}, {0.02f, 0.02f}};
    for (const Case& c : cases) {
        Damping d;
        // The target lies away from the start, since a spring at rest would leave Time at 0
        // whatever the step.
        d.Reset(0, 0, 10);
        d.Next(c.dt);
        EXPECT_FLOAT_EQ(d.Time(), c.step) << c.dt;
    }
}

TEST(Damping, WithoutOvershootSnapsOnArrivalAndRestsOneStepLater) {
    Damping d(0, 50);
    d.Reset(0, 0, 1);
    EXPECT_FALSE(d.Finished());
    int steps = 0;
    // The cap turns a spring that never arrives into a failed assertion instead of an endless
    // loop.
    while (!d.FinishNextFrame() && steps < 1000) {
        d.Next(1.0f / 60);
        ++steps;
        if (!d.FinishNextFrame()) {
            // Until the snap, the value must still be outside the tolerance; otherwise the spring
            // should have arrived already.
            EXPECT_GE(std::fabs(d.Value() - 1.0f), d.Tolerance);
        }
    }
    ASSERT_LT(steps, 1000);
    EXPECT_EQ(d.Value(), 1.0f);   // exactly the target
    EXPECT_FALSE(d.Finished());
    const float timeBefore = d.Time();
    EXPECT_EQ(d.Next(1.0f / 60), 1.0f);
    EXPECT_TRUE(d.Finished());
    EXPECT_FALSE(d.FinishNextFrame());
    EXPECT_EQ(d.Delta(), 0.0f);
    EXPECT_EQ(d.Time(), timeBefore);   // the finishing step integrates nothing
}

TEST(Damping, WithOvershootAlsoWaitsForTheSpeedToDrop) {
    // Starting inside the tolerance: the critically damped spring snaps at
    // once; the overshooting one is still moving faster than the tolerance.
    Damping still(0, 50), bouncy(1, 50);
    still.Reset(0, 0, 0.0005f);
    bouncy.Reset(0, 0, 0.0005f);
    still.Next(1.0f / 60);
    bouncy.Next(1.0f / 60);
    EXPECT_TRUE(still.FinishNextFrame());
    EXPECT_FALSE(bouncy.FinishNextFrame());
    EXPECT_GT(std::fabs(bouncy.Velocity()), bouncy.Tolerance);
    for (int i = 0; i < 600 && !bouncy.Finished(); ++i) bouncy.Next(1.0f / 60);
    EXPECT_TRUE(bouncy.Finished());
    EXPECT_EQ(bouncy.Value(), 0.0005f);
}

TEST(Damping, GravityReplacesTheSpring) {
    Damping d(0, 50);
    d.Gravity = -10.0f;
    // The velocity of 1 keeps the spring awake. After 0.02 s the value is 5 + 0.02 - 0.002 = 5.018
    // and the velocity is 0.8.
    d.Reset(5, 1, 5);   // at the target, yet moving
    d.Next(0.02f);
    // constant acceleration integrates exactly: x + v h + g h^2 / 2
    EXPECT_NEAR(d.Value(), 5 + 1 * 0.02f - 5 * 0.02f * 0.02f, 1e-6);
    EXPECT_NEAR(d.Velocity(), 1 - 10 * 0.02f, 1e-6);
}

TEST(Damping, WritesKeepOrWakeTheRestState) {
    Damping d;
    d.Reset(3, 0, 3);
    EXPECT_TRUE(d.Finished());
    // Writing the value it already has, or a zero velocity, leaves a resting spring at rest.
    d.SetValue(3);
    EXPECT_TRUE(d.Finished());
    d.SetVelocity(0);
    EXPECT_TRUE(d.Finished());
    d.SetValue(4);   // away from the target
    EXPECT_FALSE(d.Finished());
    // Stop makes the current value the target, so the spring rests at 4 and does not return to 3.
    d.Stop();
    EXPECT_TRUE(d.Finished());
    EXPECT_EQ(d.Target(), 4);
    d.SetVelocity(1);
    EXPECT_FALSE(d.Finished());
    d.Stop();
    d.SetTarget(4);   // even the same target wakes it
    EXPECT_FALSE(d.Finished());
    // Reset works out the rest state anew: (3, 0, 3) above rests at once, while here the target
    // differs from the start.
    d.Reset(1, 0, 2);
    EXPECT_FALSE(d.Finished());
    EXPECT_EQ(d.LastValue(), 1);
    EXPECT_EQ(d.Time(), 0);
}
