#pragma once
// The functions the shell's Java classes call back into (exported under the names the JVM looks
// for). They arrive on Java threads: each posts what it does to the engine's main thread, except
// the two that answer a value at once. What they do to the game is filled in by the program that
// assembles the game (the phone's application), so this library needs nothing above the platform.
#include <jni.h>

#include <functional>
#include <string>

namespace qmjni {

struct EntryLinks {
    // The links as the library starts with them.
    static EntryLinks defaults();

    // The views exist again after setGameViewFront answered true (the current screen finishes its
    // start). Default: the platform's ViewContext::onViewCreated().
    std::function<void()> viewsCreated;
    // Whether the current screen is the title screen; read on the Java thread.
    std::function<bool()> isTitle = [] { return false; };
    // A new push token: boot the account again so that it reaches the service.
    std::function<void()> registrationIdChanged = [] {};
    // The share sheet was shown / the share was done. Defaults: SNSShare::onShown / onShared.
    std::function<void()> shareShown;
    std::function<void()> shareDone;
    // A deep link's JSON text. Default: SchemeHelper::setScheme.
    std::function<void(const std::string&)> scheme;
    // The developer menu's Bluetooth callbacks.
    std::function<void()> bluetoothServerStarted = [] {};
    std::function<void(const std::string& name, const std::string& address)> bluetoothDeviceFound =
        [](const std::string&, const std::string&) {};
    std::function<void()> bluetoothSearchFinished = [] {};
    // The recommendation wall was closed. Default: ApplilinkConnect::onRecommendClose.
    std::function<void()> recommendClosed;
};

EntryLinks& entryLinks();

// The crash reporter's key, a build setting (QUILMORA_CRASH_REPORTER_KEY).
const char* crashReporterKey();

}  // namespace qmjni

extern "C" {
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_ViewContext_ViewContext_onCreate(JNIEnv*, jclass);
JNIEXPORT jboolean JNICALL Java_com_vendrel_gamekit_plugin_ViewContext_ViewContext_isTitle(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_PushNotification_sendRegistrationIdToServer(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_sns_SNSShare_showCallBack(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_sns_SNSShare_shareCallBack(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_SchemeHelper_SchemeHelper_setScheme(JNIEnv*, jclass,
                                                                                          jstring);
JNIEXPORT jstring JNICALL Java_com_vendrel_gamekit_plugin_SmartBeatHelper_getApiKey(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_Bluetooth_BluetoothRapper_onStartServer(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_Bluetooth_BluetoothRapper_onDeviceFound(JNIEnv*, jclass,
                                                                                              jstring, jstring);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_Bluetooth_BluetoothRapper_onFinishSerch(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_ApplilinkConnect_onRecommendClose(JNIEnv*, jclass);
// Play Games: the activity made its client (the game's Play Games start), the activity's
// lifecycle, and the client's answers (an authorization started / finished, the answer to a
// numbered request as JSON text).
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeInitGPGS(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityCreated(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityDestroyed(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityPaused(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityResumed(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivitySaveInstanceState(JNIEnv*,
                                                                                                                 jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityStarted(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityStopped(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityResult(JNIEnv*, jclass, jint,
                                                                                                     jint);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnAuthActionStarted(JNIEnv*, jclass,
                                                                                                        jint);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnAuthActionFinished(JNIEnv*, jclass,
                                                                                                         jint, jint);
JNIEXPORT void JNICALL Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnResult(JNIEnv*, jclass, jint, jint,
                                                                                             jstring);
// Keeps the VM for the calls into Java.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*);
}
