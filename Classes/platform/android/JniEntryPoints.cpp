/*
 * Receives the calls that Java makes into the game. Each exported function's name spells out the
 * Java package, class and method that the virtual machine binds it to. Callbacks that need no
 * answer are mostly queued on the engine's main thread, where they run a replaceable function from
 * EntryLinks or a method of the JniPlayGames client; Java text is copied to a std::string before
 * that. Questions that need a return value are answered directly on the calling thread. JNI_OnLoad
 * comes before them all and stores the virtual machine that calls in the other direction depend
 * on.
 */
#include "Classes/platform/android/JniEntryPoints.h"

#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/SNSShare.h"
#include <memory>

#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/platform/SchemeHelper.h"
#include "Classes/platform/ViewContext.h"
#include "Classes/platform/android/JniCall.h"
#include "Classes/platform/android/JniPlayGames.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

#ifndef QUILMORA_CRASH_REPORTER_KEY
// Used only when the build does not define the macro itself. A replacement must be a string
// literal too, since crashReporterKey returns it as a pointer that has to stay valid.
#define QUILMORA_CRASH_REPORTER_KEY "00000000-0000-0000-0000-000000000000"
#endif

namespace qmjni {

// Connects links to the game's own handlers. A link that is not assigned here keeps the value
// EntryLinks is constructed with.
EntryLinks EntryLinks::defaults() {
    EntryLinks l;
    l.viewsCreated = [] { ViewContext::onViewCreated(); };
    l.scheme = [](const std::string& json) { SchemeHelper::setScheme(json); };
    l.shareShown = [] { SNSShare::onShown(); };
    l.shareDone = [] { SNSShare::onShared(); };
    l.recommendClosed = [] { ApplilinkConnect::onRecommendClose(); };
    return l;
}

EntryLinks& entryLinks() {
    // Built on first use, which C++ guards against two threads arriving together. The reference
    // returned is to this one object, so a link replaced through it is seen by all entry points.
    static EntryLinks links = EntryLinks::defaults();
    return links;
}

const char* crashReporterKey() {
    return QUILMORA_CRASH_REPORTER_KEY;
}

namespace {
// Runs the link on the main thread; the link is read there, so a program may replace it any time
// before the first callback.
template <typename Pick>
void post(Pick pick) {
    // pick is captured by value because post has returned by the time the task runs. The pick
    // lambdas return a copy of the link, so the function being run stays alive even if it replaces
    // its own entry.
    engine::Director::getInstance()->getScheduler()->runOnMainThread([pick] { pick(entryLinks())(); });
}
}  // namespace

}  // namespace qmjni

using qmjni::EntryLinks;

extern "C" {

JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_ViewContext_ViewContext_onCreate(JNIEnv*, jclass) {
    // ViewContext::onViewCreated posts to the main thread itself.
    qmjni::entryLinks().viewsCreated();
}

JNIEXPORT jboolean JNICALL Java_com_vendrel_gamekit_plugin_ViewContext_ViewContext_isTitle(JNIEnv*, jclass) {
    // Java waits for this answer, so the link runs on the calling thread and not through the
    // queue. A replacement link has to be fit for being called there.
    return qmjni::entryLinks().isTitle() ? JNI_TRUE : JNI_FALSE;
}

// Only a signal: the id is not passed along, and PushNotification::getRegistrationId reads it.
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_PushNotification_sendRegistrationIdToServer(JNIEnv*, jclass) {
    qmjni::post([](EntryLinks& l) { return l.registrationIdChanged; });
}

// By default this ends in SNSShare::onShown, while shareCallBack below ends in SNSShare::onShared.
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_sns_SNSShare_showCallBack(JNIEnv*, jclass) {
    qmjni::post([](EntryLinks& l) { return l.shareShown; });
}

JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_sns_SNSShare_shareCallBack(JNIEnv*, jclass) {
    qmjni::post([](EntryLinks& l) { return l.shareDone; });
}

// A null text still runs the link, with an empty string, because fromJavaString turns null into
// one.
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_SchemeHelper_SchemeHelper_setScheme(JNIEnv* env, jclass,
                                                                                          jstring text) {
    // The text is copied on the Java thread: its reference is only good during this call.
    std::string json = qmjni::fromJavaString(env, text);
    engine::Director::getInstance()->getScheduler()->runOnMainThread(
        [json = std::move(json)] { qmjni::entryLinks().scheme(json); });
}

JNIEXPORT jstring JNICALL Java_com_vendrel_gamekit_plugin_SmartBeatHelper_getApiKey(JNIEnv* env, jclass) {
    // The new string is a local reference with no frame of its own; returning it hands it to the
    // Java caller, and the virtual machine frees the reference when the native method ends.
    return qmjni::newJavaString(env, qmjni::crashReporterKey());
}

JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_Bluetooth_BluetoothRapper_onStartServer(JNIEnv*, jclass) {
    qmjni::post([](EntryLinks& l) { return l.bluetoothServerStarted; });
}

JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_Bluetooth_BluetoothRapper_onDeviceFound(JNIEnv* env, jclass,
                                                                                              jstring name,
                                                                                              jstring address) {
    // Both strings are copied before queueing, as the references end with this call. A null name
    // arrives as an empty one, so the link is given two strings either way.
    std::string n = qmjni::fromJavaString(env, name);
    std::string a = qmjni::fromJavaString(env, address);
    engine::Director::getInstance()->getScheduler()->runOnMainThread(
        [n = std::move(n), a = std::move(a)] { qmjni::entryLinks().bluetoothDeviceFound(n, a); });
}

// The spelling Serch is part of the binding; correcting it on this side alone would leave the Java
// method without its native function.
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_Bluetooth_BluetoothRapper_onFinishSerch(JNIEnv*, jclass) {
    qmjni::post([](EntryLinks& l) { return l.bluetoothSearchFinished; });
}

JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_ApplilinkConnect_onRecommendClose(JNIEnv*, jclass) {
    qmjni::post([](EntryLinks& l) { return l.recommendClosed; });
}

namespace {
// Runs `work` on the client the activity made, on the main thread; nothing when there is none.
void onPlayGames(std::function<void(qmjni::JniPlayGames&)> work) {
    // The client is looked up when the task runs, not when it is queued, because it may have been
    // made, replaced or removed in between. The pointer is used at once and not kept.
    engine::Director::getInstance()->getScheduler()->runOnMainThread([work] {
        if (qmjni::JniPlayGames* client = qmjni::JniPlayGames::current()) work(*client);
    });
}

// The event travels as plain text that the compiler cannot check, so renaming one here has to be
// matched wherever the client interprets it.
void activityEvent(const char* event) {
    const std::string name = event;
    onPlayGames([name](qmjni::JniPlayGames& client) { client.activityEvent(name); });
}
}  // namespace

JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeInitGPGS(JNIEnv*, jclass) {
    // The client is also constructed inside the task, so it is made on the main thread, and the
    // unique_ptr passes its ownership to InitServices.
    engine::Director::getInstance()->getScheduler()->runOnMainThread(
        [] { GooglePlayGamesServices::InitServices(std::make_unique<qmjni::JniPlayGames>()); });
}

JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityCreated(JNIEnv*, jclass) {
    activityEvent("created");
}
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityDestroyed(JNIEnv*, jclass) {
    activityEvent("destroyed");
}
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityPaused(JNIEnv*, jclass) {
    activityEvent("paused");
}
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityResumed(JNIEnv*, jclass) {
    activityEvent("resumed");
}
// The client learns only that the state is being saved; no saved data passes through here.
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivitySaveInstanceState(JNIEnv*,
                                                                                                                 jclass) {
    activityEvent("saveInstanceState");
}
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityStarted(JNIEnv*, jclass) {
    activityEvent("started");
}
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityStopped(JNIEnv*, jclass) {
    activityEvent("stopped");
}
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityResult(JNIEnv*, jclass,
                                                                                                     jint requestCode,
                                                                                                     jint resultCode) {
    // The two codes go to the log only; the client is told just that a result came.
    engine::log("GooglePlayGamesServices activity result %d %d", int(requestCode), int(resultCode));
    activityEvent("result");
}

JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnAuthActionStarted(JNIEnv*, jclass,
                                                                                                        jint operation) {
    // operation is a plain number captured by value, so nothing from the Java call has to outlive
    // it.
    onPlayGames([operation](qmjni::JniPlayGames& client) { client.authStarted(operation); });
}

JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnAuthActionFinished(JNIEnv*, jclass,
                                                                                                         jint operation,
                                                                                                         jint status) {
    // Both numbers are passed on as Java sent them, without a range check or translation on this
    // side.
    onPlayGames([operation, status](qmjni::JniPlayGames& client) { client.authFinished(operation, status); });
}

JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnResult(JNIEnv* env, jclass,
                                                                                             jint request, jint status,
                                                                                             jstring json) {
    // Copied on the Java thread: the reference is only good during this call.
    std::string text = qmjni::fromJavaString(env, json);
    // The request number, status and text stay together in one task. A null json reaches the
    // client as an empty string, and without a client the whole answer is dropped.
    onPlayGames([request, status, text = std::move(text)](qmjni::JniPlayGames& client) {
        client.answered(request, status, text);
    });
}

// The virtual machine calls this once while loading the library, before Java can use the functions
// above.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    qmjni::setJavaVM(vm);
    // Tells which JNI version the library needs; currentEnv asks GetEnv for the same one, so the
    // two should change together.
    return JNI_VERSION_1_6;
}

}  // extern "C"
