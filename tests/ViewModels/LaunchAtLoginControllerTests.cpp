// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ViewModels/LaunchAtLoginController.h"

#include "Fakes/FakeLoginItemService.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace voltari {
namespace {

// Exercises a controller that turns a login-item service's status into two flags, next to a busy
// flag and an optional error text, each with a change signal. Tests get a controller over a fake
// service from makeController, script the fake's status, errors and hooks through the raw pointer,
// call setEnabled or refresh, then compare the getters with what QSignalSpy recorded. The
// controller reads the status when created, after a change and on refresh, so altering the fake
// alone shows nothing. Spies are attached after the set-up calls, so they record just the step
// under test.
struct ControllerUnderTest {
    // Not owning: the fake belongs to the controller below, so this pointer is usable only as long
    // as that controller lives.
    FakeLoginItemService* service = nullptr;
    std::unique_ptr<LaunchAtLoginController> controller;
};

ControllerUnderTest makeController(LoginItemStatus initialStatus)
{
    auto service = std::make_unique<FakeLoginItemService>();
    // Set before the controller exists, because its constructor already reads the status.
    service->currentStatus = initialStatus;
    ControllerUnderTest result;
    // Taken before the move below, which leaves the local pointer null.
    result.service = service.get();
    result.controller = std::make_unique<LaunchAtLoginController>(std::move(service));
    return result;
}

// Reduces a spy's record to the first argument of each emission, so one comparison checks number,
// order and values together: a flag that rose and fell gives {true, false}, a silent one {}. The
// signal must carry at least one argument.
std::vector<bool> boolArguments(const QSignalSpy& spy)
{
    std::vector<bool> values;
    for (const QList<QVariant>& arguments : spy) {
        values.push_back(arguments.at(0).toBool());
    }
    return values;
}

// The status is a plain int so that the table can hold values the enumeration does not name.
struct MappingCase {
    int rawStatus;
    bool isEnabled;
    bool requiresApproval;
};

const MappingCase kMappingCases[] = {
    {0, false, false},   // not registered
    {1, true, false},    // enabled
    {2, true, true},     // requires approval
    {3, false, false},   // not found
    {4, false, false},   // values the service may add later
    {-1, false, false},
    {1000, false, false},
};

TEST(LaunchAtLoginControllerTest, CreationReadsTheStatusThroughTheMapping)
{
    for (const MappingCase& c : kMappingCases) {
        SCOPED_TRACE(c.rawStatus);
        ControllerUnderTest t = makeController(static_cast<LoginItemStatus>(c.rawStatus));
        // Checked before any getter runs, so the one read counted here is the constructor's.
        EXPECT_EQ(t.service->statusCalls, 1);
        EXPECT_EQ(t.controller->isEnabled(), c.isEnabled);
        EXPECT_EQ(t.controller->requiresApproval(), c.requiresApproval);
        EXPECT_FALSE(t.controller->isChanging());
        EXPECT_FALSE(t.controller->errorMessage().has_value());
    }
}

TEST(LaunchAtLoginControllerTest, RefreshFollowsTheStatusAndAnnouncesOnlyChangedFlags)
{
    // From every mapped state to every other: a flag is announced exactly when it changes.
    for (const MappingCase& from : kMappingCases) {
        // 7 × 7 = 49 pairs, among them equal ones and pairs such as 0 -> 3, where the status
        // differs but both flags stay the same and nothing may be announced.
        for (const MappingCase& to : kMappingCases) {
            SCOPED_TRACE(testing::Message() << from.rawStatus << " -> " << to.rawStatus);
            ControllerUnderTest t = makeController(static_cast<LoginItemStatus>(from.rawStatus));
            QSignalSpy enabledSpy(t.controller.get(), &LaunchAtLoginController::isEnabledChanged);
            QSignalSpy approvalSpy(t.controller.get(), &LaunchAtLoginController::requiresApprovalChanged);

            // Changed behind the controller's back (approved in the system settings, say):
            // nothing shows until the next refresh.
            t.service->currentStatus = static_cast<LoginItemStatus>(to.rawStatus);
            EXPECT_EQ(t.controller->isEnabled(), from.isEnabled);

            t.controller->refresh();
            EXPECT_EQ(t.controller->isEnabled(), to.isEnabled);
            EXPECT_EQ(t.controller->requiresApproval(), to.requiresApproval);
            // For 1 -> 2 isEnabled is true on both sides, so this record is empty, while the
            // approval record below is {true}.
            EXPECT_EQ(boolArguments(enabledSpy),
                      from.isEnabled == to.isEnabled ? std::vector<bool>{} : std::vector<bool>{to.isEnabled});
            EXPECT_EQ(boolArguments(approvalSpy), from.requiresApproval == to.requiresApproval
                                                      ? std::vector<bool>{}
                                                      : std::vector<bool>{to.requiresApproval});
        }
    }
}

TEST(LaunchAtLoginControllerTest, IsChangingIsSetAndTheErrorClearedWhileTheServiceWorks)
{
    for (bool requested : {true, false}) {
        SCOPED_TRACE(requested);
        for (bool fails : {false, true}) {
            SCOPED_TRACE(fails);
            // Starts from the opposite of the requested state, so the request is a real change.
            ControllerUnderTest t = makeController(requested ? LoginItemStatus::notRegistered
                                                             : LoginItemStatus::enabled);
            // An error left by an earlier change.
            t.service->registerError = LoginItemError{"earlier failure"};
            t.service->unregisterError = LoginItemError{"earlier failure"};
            // This first call fails and leaves its error behind. It also counts as the first of
            // the two service calls expected further down.
            t.controller->setEnabled(requested);
            ASSERT_EQ(t.controller->errorMessage(), QString("earlier failure"));

            t.service->registerError.reset();
            t.service->unregisterError.reset();
            // The busy flag has to come and go in the same way whether the second call succeeds or
            // fails.
            if (fails) {
                (requested ? t.service->registerError : t.service->unregisterError) = LoginItemError{"now"};
            }
            // Attached after the first change, whose own true and false would otherwise be
            // recorded too.
            QSignalSpy changingSpy(t.controller.get(), &LaunchAtLoginController::isChangingChanged);
            // Both observations start at the opposite of what is expected, so the test also fails
            // if the hook does not run.
            bool changingDuringCall = false;
            bool errorDuringCall = true;
            // Runs inside the service call made by setEnabled, the one moment at which the
            // intermediate state can be seen from here.
            auto observe = [&] {
                changingDuringCall = t.controller->isChanging();
                errorDuringCall = t.controller->errorMessage().has_value();
            };
            t.service->onRegister = observe;
            t.service->onUnregister = observe;

            t.controller->setEnabled(requested);

            // The earlier failure and this change make two calls in the requested direction and
            // none in the other.
            EXPECT_EQ(t.service->registerCalls, requested ? 2 : 0);
            EXPECT_EQ(t.service->unregisterCalls, requested ? 0 : 2);
            EXPECT_TRUE(changingDuringCall);
            EXPECT_FALSE(errorDuringCall);
            EXPECT_FALSE(t.controller->isChanging());
            EXPECT_EQ(boolArguments(changingSpy), (std::vector<bool>{true, false}));
        }
    }
}

TEST(LaunchAtLoginControllerTest, FailureKeepsTheErrorTextAndShowsTheActualStatus)
{
    {
        ControllerUnderTest t = makeController(LoginItemStatus::notRegistered);
        t.service->registerError = LoginItemError{"/home/u/.config/autostart: Permission denied"};
        QSignalSpy enabledSpy(t.controller.get(), &LaunchAtLoginController::isEnabledChanged);

        t.controller->setEnabled(true);

        EXPECT_EQ(t.controller->errorMessage(), QString("/home/u/.config/autostart: Permission denied"));
        EXPECT_FALSE(t.controller->isEnabled());
        // Zero also rules out a flag that is switched on in advance and taken back after the
        // failure, which would count 2.
        EXPECT_EQ(enabledSpy.count(), 0);
        EXPECT_EQ(t.service->statusCalls, 2);  // refreshed after the failure as well
        EXPECT_FALSE(t.controller->isChanging());

        // The error stays until the next change starts; a refresh does not clear it.
        t.controller->refresh();
        EXPECT_TRUE(t.controller->errorMessage().has_value());
    }
    {
        // The service may change state and still report a failure: the flags show the status.
        ControllerUnderTest t = makeController(LoginItemStatus::enabled);
        t.service->unregisterError = LoginItemError{"Opération non permise"};
        // Alters the status in the middle of the call, before the controller reads it again.
        // Waiting for approval counts as enabled, so both flags end up true although switching off
        // was requested.
        t.service->onUnregister = [&] { t.service->currentStatus = LoginItemStatus::requiresApproval; };

        t.controller->setEnabled(false);

        EXPECT_EQ(t.controller->errorMessage(), QString("Opération non permise"));
        EXPECT_TRUE(t.controller->isEnabled());
        EXPECT_TRUE(t.controller->requiresApproval());
    }
}

TEST(LaunchAtLoginControllerTest, SuccessClearsAnEarlierError)
{
    ControllerUnderTest t = makeController(LoginItemStatus::notRegistered);
    t.service->registerError = LoginItemError{"No space left on device"};
    t.controller->setEnabled(true);
    // Without an error in place here, the clearing checked below would prove nothing.
    ASSERT_TRUE(t.controller->errorMessage().has_value());

    t.service->registerError.reset();
    QSignalSpy errorSpy(t.controller.get(), &LaunchAtLoginController::errorMessageChanged);
    QSignalSpy enabledSpy(t.controller.get(), &LaunchAtLoginController::isEnabledChanged);
    t.controller->setEnabled(true);

    EXPECT_FALSE(t.controller->errorMessage().has_value());
    EXPECT_TRUE(t.controller->isEnabled());
    // One emission covers the whole change: the error is cleared once, and success does not
    // announce the empty value again. The assertion also protects the at(0) on the next line.
    ASSERT_EQ(errorSpy.count(), 1);
    EXPECT_FALSE(errorSpy.at(0).at(0).value<std::optional<QString>>().has_value());
    EXPECT_EQ(boolArguments(enabledSpy), std::vector<bool>{true});
}

TEST(LaunchAtLoginControllerTest, ApprovalNeededIsNoFailure)
{
    ControllerUnderTest t = makeController(LoginItemStatus::notRegistered);
    // Registering succeeds here, but the status read afterwards is 2 in the mapping table:
    // enabled, awaiting approval, and without an error text.
    t.service->statusAfterRegister = LoginItemStatus::requiresApproval;

    t.controller->setEnabled(true);

    EXPECT_TRUE(t.controller->isEnabled());
    EXPECT_TRUE(t.controller->requiresApproval());
    EXPECT_FALSE(t.controller->errorMessage().has_value());
}

TEST(LaunchAtLoginControllerTest, AChangeToTheCurrentStateAnnouncesOnlyTheBusyFlag)
{
    ControllerUnderTest t = makeController(LoginItemStatus::enabled);
    QSignalSpy enabledSpy(t.controller.get(), &LaunchAtLoginController::isEnabledChanged);
    QSignalSpy approvalSpy(t.controller.get(), &LaunchAtLoginController::requiresApprovalChanged);
    QSignalSpy errorSpy(t.controller.get(), &LaunchAtLoginController::errorMessageChanged);
    QSignalSpy changingSpy(t.controller.get(), &LaunchAtLoginController::isChangingChanged);

    t.controller->setEnabled(true);
    t.controller->refresh();

    EXPECT_EQ(enabledSpy.count(), 0);
    EXPECT_EQ(approvalSpy.count(), 0);
    EXPECT_EQ(errorSpy.count(), 0);
    // The two are true and false from setEnabled. The refresh that follows adds none, so it does
    // not touch the busy flag.
    EXPECT_EQ(changingSpy.count(), 2);
}

TEST(LaunchAtLoginControllerTest, PropertiesAreReadableByNameAndNotify)
{
    ControllerUnderTest t = makeController(LoginItemStatus::requiresApproval);
    t.service->registerError = LoginItemError{"denied"};
    // The failed call leaves both flags true and an error text. These differ from what an unknown
    // property name would yield, since an invalid QVariant converts to false.
    t.controller->setEnabled(true);

    const QMetaObject* meta = t.controller->metaObject();
    const struct {
        const char* name;
        const char* notifySignal;
    } expected[] = {
        {"isEnabled", "isEnabledChanged"},
        {"requiresApproval", "requiresApprovalChanged"},
        {"isChanging", "isChangingChanged"},
        {"errorMessage", "errorMessageChanged"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const int index = meta->indexOfProperty(e.name);
        // indexOfProperty returns -1 for an unknown name, so the test stops before using it as an
        // index.
        ASSERT_GE(index, 0);
        const QMetaProperty property = meta->property(index);
        ASSERT_TRUE(property.hasNotifySignal());
        // name() gives the signal's name without its parameter list, so the table holds bare
        // names.
        EXPECT_EQ(property.notifySignal().name(), QByteArray(e.notifySignal));
    }
    EXPECT_EQ(t.controller->property("isEnabled").toBool(), true);
    EXPECT_EQ(t.controller->property("requiresApproval").toBool(), true);
    EXPECT_EQ(t.controller->property("isChanging").toBool(), false);
    EXPECT_EQ(t.controller->property("errorMessage").value<std::optional<QString>>(), QString("denied"));
}

} // namespace
} // namespace voltari
