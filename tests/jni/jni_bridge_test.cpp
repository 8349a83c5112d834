// The Android side of the platform bridges in a real Java VM. The classes under java/ stand at the
// shell's class paths with its signatures; they record every call (qmtest.Calls) and answer fixed
// values, so each test sees what crossed the boundary in both directions.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/platform/ApplilinkConnect.h"
#include "Classes/platform/SNSShare.h"
#include "Classes/platform/GooglePlayGamesServices.h"
#include "Classes/platform/ViewContext.h"
#include "Classes/platform/android/AndroidBitmap.h"
#include "Classes/platform/android/JniBridges.h"
#include "Classes/platform/android/JniCall.h"
#include "Classes/platform/android/JniEntryPoints.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace {

// Everything the VM prints (its -Xcheck:jni warnings among it).
std::mutex gOutputLock;
// Text is only ever appended, so a length taken earlier stays a valid start for substr(). Reads
// and writes both take gOutputLock, since the VM may print from threads of its own.
std::string gVmOutput;

// Stands in for the VM's vfprintf and returns what that would: the full length, or a negative
// number on a format error. An error adds nothing, and long text is cut to the buffer: a message
// of 3000 bytes adds its first 2047, because vsnprintf keeps one byte for the terminator.
jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
    char buffer[2048];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> hold(gOutputLock);
    gVmOutput.append(buffer, n < 0 ? 0 : std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
    return n;
}

// Returns a copy made under the lock, so the caller can search it while the VM goes on printing.
std::string vmOutput() {
    std::lock_guard<std::mutex> hold(gOutputLock);
    return gVmOutput;
}

// Creates the VM on the first call and hands out the same environment afterwards, since a process
// can hold only one VM. A failed start is remembered as nullptr as well, so each test then stops
// in SetUp(). The JNIEnv belongs to the thread that made this first call and must not be used on
// another.
JNIEnv* startVm() {
    static JNIEnv* env = [] {
        // The option below keeps a bare pointer into this text, so the text is static.
        static std::string classPath = std::string("-Djava.class.path=") + QM_JAVA_CLASSES;
        JavaVMOption options[3];
        options[0].optionString = const_cast<char*>(classPath.c_str());
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        options[2].optionString = const_cast<char*>("vfprintf");
        // The "vfprintf" option carries its function in extraInfo; from here on the VM's messages,
        // the -Xcheck:jni warnings included, land in gVmOutput.
        options[2].extraInfo = reinterpret_cast<void*>(&captureOutput);
        JavaVMInitArgs init{};
        init.version = JNI_VERSION_1_8;
        init.nOptions = 3;
        init.options = options;
        // An option the VM does not know makes the start fail instead of being dropped. Without
        // the checks the reference test would pass while testing nothing.
        init.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        JNIEnv* made = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&made), &init) != JNI_OK) return static_cast<JNIEnv*>(nullptr);
        // The bridges get their environment through this VM, so it has to be set before a test
        // calls one.
        qmjni::setJavaVM(vm);
        return made;
    }();
    return env;
}

// The lines the Java classes recorded since the last look (raw JNI: not the code under test).
std::string takeCalls(JNIEnv* env) {
    // Looked up again on each call, and both local references are deleted at the end, so that a
    // test with a small local frame can call this repeatedly.
    jclass calls = env->FindClass("qmtest/Calls");
    jmethodID take = env->GetStaticMethodID(calls, "take", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(calls, take));
    // A failed look must not leave its exception pending for the next JNI call. The text returned
    // instead matches no expected record, so the comparison in the test fails.
    if (env->ExceptionCheck() || !text) {
        env->ExceptionClear();
        return "(no record)";
    }
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // Copied before the release, after which the characters are no longer valid.
    std::string out = chars;
    env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(calls);
    return out;
}

class JniBridge : public ::testing::Test {
  protected:
    void SetUp() override {
        env = startVm();
        ASSERT_NE(env, nullptr) << "no Java VM";
        // Throws away what an earlier test left in the record, so each test starts from an empty
        // one.
        takeCalls(env);
    }
    void TearDown() override {
        // TearDown() also runs after a failed SetUp(), when there is no environment to ask.
        if (env) {
            EXPECT_FALSE(env->ExceptionCheck()) << "a bridge left an exception pending";
        }
    }
    JNIEnv* env = nullptr;
};

// One bridge call with both ends of the crossing: the answer turned into text for C++, and the
// line or lines the Java class wrote down.
struct CallCase {
    const char* name;
    std::function<std::string()> call;
    std::string answer;    // what the native side returned, as text ("" for void)
    std::string received;  // what the Java side recorded
};

TEST_F(JniBridge, CallsPassTheirArgumentsAndReturnTheJavaAnswers) {
    using namespace qmjni;
    // The Java bridges, not the desktop classes of the same names.
    using qmjni::ApplilinkConnect;
    using qmjni::CAReword;
    using qmjni::SNSShare;
    // Wraps a call without a result so that it fits the table: it runs the call and answers "".
    // The inner function is copied into the wrapper, because the argument is gone by the time the
    // table is run.
    auto none = [](std::function<void()> f) { return [f] { f(); return std::string(); }; };
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    const std::vector<CallCase> cases = {
        {"openStore", none([] { SystemInfo::openStore("https://ignored.example/"); }), "", "openStore"},
        {"getAppVersion", [] { return SystemInfo::getAppVersion(); }, "2.4.1", "getAppVersion"},
        {"getLocation", [] { return SystemInfo::getLocation(); }, "ja_JP", "getLocation"},
        {"getOS", [] { return SystemInfo::getOS(); }, "Android 13", "getOS"},
        {"getAPILevel", [] { return std::to_string(SystemInfo::getAPILevel()); }, "33", "getAPILevel"},
        {"closeKeyBoard", none([] { SystemInfo::closeKeyBoard(); }), "", "closeKeyBoard"},
        {"deviceMute", none([] { SystemInfo::deviceMute(true); }), "", "deviceMute true"},
        {"setGameViewFront game", [&] { return flag(qmjni::ViewContext::setGameViewFront(true)); }, "true", "setGameViewFront true"},
        {"setGameViewFront web", [&] { return flag(qmjni::ViewContext::setGameViewFront(false)); }, "false", "setGameViewFront false"},
        {"setIsUseVide", none([] { qmjni::ViewContext::setIsUseVide(true); }), "", "setIsUseVide true"},
        {"setNotification", none([] { NotificationManager::setNotification("{\"after\":86400}"); }), "",
         "setNotification {\"after\":86400}"},
        {"removeNotification", none([] { NotificationManager::removeNotification(); }), "", "removeNotification"},
        {"getRegistrationId", [] { return PushNotification::getRegistrationId(); }, "tok-トークン-1", "getRegistrationId"},
        {"getPicturePath", [] { return SNSShare::getPicturePath(); }, "/sdcard/写真", "getPicturePath"},
        {"share", none([] { SNSShare::doShare("曲を遊んだ", "https://q.example/c/42", "/sdcard/写真/screenshot.png", "x"); }),
         "", "share 曲を遊んだ|https://q.example/c/42|/sdcard/写真/screenshot.png|x"},
        {"enableLogCat", none([] { SmartBeatHelper::enableLogCat(); }), "", "enableLogCat"},
        {"addExtraData", none([] { SmartBeatHelper::addExtraData("screen", "選曲"); }), "", "addExtraData screen=選曲"},
        {"leaveBreadcrumb", none([] { SmartBeatHelper::leaveBreadcrumb("TitleScene"); }), "", "leaveBreadcrumb TitleScene"},
        {"startServer", none([] { Bluetooth::startServer(); }), "", "startDiscoverable"},
        {"connect", none([] { Bluetooth::connect("AA:BB"); }), "", "connect AA:BB"},
        {"sendMessage", none([] { Bluetooth::sendMessage("やあ"); }), "", "sendMessage やあ"},
        {"cancel", none([] { Bluetooth::cancelDiscovery(); Bluetooth::cancel(); }), "", "cancelDiscovery\ncancel"},
        {"initialize", none([] { ApplilinkConnect::initialize(false, true, "u-1"); }), "", "initialize false true u-1"},
        {"unReadCount", [] { return std::to_string(ApplilinkConnect::unReadCount()); }, "7", ""},
        {"state queries",
         [&] {
             // The six answers are joined in this order and differ among themselves, so a query
             // wired to a neighbour with another answer shows up as a changed text.
             return flag(ApplilinkConnect::isInitialize()) + flag(ApplilinkConnect::isWaitReward()) +
                    flag(ApplilinkConnect::isWaitRecommend()) + flag(ApplilinkConnect::is_openRewardAppliView()) +
                    flag(ApplilinkConnect::is_rewardAllInstall()) + flag(ApplilinkConnect::is_openRecommendAppliView());
         },
         "truefalsetruetruefalsetrue", ""},
        {"openAdArea", none([] { ApplilinkConnect::openAdArea("ADL_OTHER", 400, 96); }), "", "openAdArea ADL_OTHER 400x96"},
        {"interstitial", none([] { ApplilinkConnect::openInterstitial("ADL_TOP"); ApplilinkConnect::closeInterstitial(); }),
         "", "openInterstitial ADL_TOP\ncloseInterstitial"},
        {"walls", none([] { ApplilinkConnect::openRewardAppliView("R"); ApplilinkConnect::openRecommendAppliView("ADL_PERMANENT"); }),
         "", "openRewardAppliView R\nopenRecommendAppliView ADL_PERMANENT"},
        {"house ads", none([] { ApplilinkConnect::showOwnAd("a", "b", "c"); ApplilinkConnect::touchOwnAd("d", "e", "f"); }),
         "", "showOwnAd a|b|c\ntouchOwnAd d|e|f"},
        {"CAReword", none([] { CAReword::open("offer", "ユーザー"); }), "", "CAReword.open offer|ユーザー"},
    };
    for (const CallCase& c : cases) {
        // The call has to come first, since it fills the record that takeCalls() then empties.
        // Both ends are checked: a bridge could return the right value and still pass wrong
        // arguments, or the other way round.
        EXPECT_EQ(c.call(), c.answer) << c.name;
        EXPECT_EQ(takeCalls(env), c.received) << c.name;
        EXPECT_FALSE(env->ExceptionCheck()) << c.name;
    }
}

TEST_F(JniBridge, AMissingClassMethodOrAThrowingCallGivesTheZeroValue) {
    // Cipher/AESCipher is not on the class path; PushNotification has no checkPlayServices.
    EXPECT_EQ(qmjni::Cipher::AESEncode("text", "key"), "");
    // A failed lookup leaves a NoSuchMethodError pending in the VM. The bridge has to clear it and
    // answer false; the next JNI call would otherwise run with the exception pending, which JNI
    // forbids for most functions.
    EXPECT_FALSE(qmjni::PushNotification::checkPlayServices());
    EXPECT_FALSE(env->ExceptionCheck());
    // The Java method records its argument and then throws, so the record below shows that the
    // call really arrived and the exception came from Java code.
    qmjni::ApplilinkConnect::postAnalysisData("boom");
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(takeCalls(env), "postAnalysisData boom");
    // The bridge still works after each of them.
    EXPECT_EQ(qmjni::SystemInfo::getOS(), "Android 13");
}

TEST_F(JniBridge, TextCrossesAsUtf8BothWays) {
    // From Java: Japanese (three-byte UTF-8) and a character outside the basic plane (a surrogate
    // pair in Java, four bytes in UTF-8, which the VM's own modified UTF-8 would get wrong).
    EXPECT_EQ(qmjni::SystemInfo::getAppVersionName(), "2.4.1 春の版");
    // The four bytes are U+1F3B5, which Java holds as the pair D83C DFB5.
    EXPECT_EQ(qmjni::SystemInfo::getDevice(), "Pixel 7 \xF0\x9F\x8E\xB5");
    // Drops the lines of the two queries above, so that the first case below compares its own line
    // alone.
    takeCalls(env);
    struct Case {
        std::string sent;
        std::string received;
    };
    // The recorder reads back through the VM's modified UTF-8: plain UTF-8 for the basic plane, and
    // each half of a surrogate pair as three bytes of its own (which shows a pair was sent).
    const std::vector<Case> cases = {
        {"プレイヤー名", "プレイヤー名"},
        {"emoji \xF0\x9F\x8E\xB5 end", "emoji \xED\xA0\xBC\xED\xBE\xB5 end"},
        {"", ""},
        // Broken UTF-8 from outside: a stray byte, a cut sequence, an overlong slash, a surrogate.
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"cut\xE3\x81", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    // Each broken byte becomes one U+FFFD, the bytes EF BF BD. The cut sequence E3 81 gives two of
    // them, and the encoded surrogate ED A0 BC gives three. The text around the damage is kept,
    // and the call still goes through.
    for (const Case& c : cases) {
        qmjni::SmartBeatHelper::setUserId(c.sent);
        EXPECT_EQ(takeCalls(env), "setUserId " + c.received) << c.sent;
    }
    // A round trip through Java: the share text comes back unchanged.
    jstring javaText = qmjni::newJavaString(env, "曲 \xF0\x9F\x8E\xB5 42");
    // Java counts UTF-16 units: 1 for the kanji, 1 for the space, 2 for the note, 1 for the second
    // space and 2 for the digits make 7.
    EXPECT_EQ(env->GetStringLength(javaText), 7);  // the note is one surrogate pair
    EXPECT_EQ(qmjni::fromJavaString(env, javaText), "曲 \xF0\x9F\x8E\xB5 42");
    env->DeleteLocalRef(javaText);
}

TEST_F(JniBridge, ManyCallsLeaveNoLocalReferenceBehind) {
    // With -Xcheck:jni the VM warns as soon as the live local references of the caller's frame pass
    // its room, and whenever a call is made with an exception pending: a bridge that left one
    // reference a call in its caller's frame would pass 8 within the first calls.
    ASSERT_EQ(env->PushLocalFrame(8), 0);
    // Earlier tests may have made the VM print, so only the text after this point is compared.
    const std::size_t before = vmOutput().size();
    for (int i = 0; i < 10000; ++i) {
        // The six kinds take different ways out of a bridge: a text answer, a missing class, a
        // missing method, three text arguments, a pair of numbers and a throwing call. Each way
        // has to delete its references and clear its exception, and each is taken more than 1600
        // times.
        switch (i % 6) {
        case 0: qmjni::SystemInfo::getOS(); break;
        case 1: qmjni::Cipher::AESEncode("t", "k"); break;
        case 2: qmjni::PushNotification::checkPlayServices(); break;
        case 3: qmjni::ApplilinkConnect::showOwnAd("a", "b", "c"); break;
        case 4: qmjni::FontTexture::sizeWithFont("ab", "f", 12.0f); break;
        case 5: qmjni::ApplilinkConnect::postAnalysisData("boom"); break;
        }
        // Empties the Java record now and then, or it would grow through all 10000 calls.
        if (i % 500 == 0) takeCalls(env);
    }
    // Drops the frame pushed above with whatever is still in it; nullptr means that no reference
    // is carried out to the outer frame.
    env->PopLocalFrame(nullptr);
    takeCalls(env);
    EXPECT_EQ(vmOutput().substr(before), "");
}

// The stand-in bitmap's pixels stay pinned between lock and unlock.
jbyteArray gLockedArray = nullptr;
// Kept with the array between lock and unlock, because the release needs the same pointer that the
// lock received. There is one pair for the whole program, so a second lock must not come before
// the unlock.
jbyte* gLockedPixels = nullptr;
// Counts the locks; compared with gUnlocks it shows that each lock was undone, and that a refused
// bitmap was never locked.
int gLocks = 0;
int gUnlocks = 0;

}  // namespace

extern "C" int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, QmBitmapInfo* info) {
    jclass cls = env->GetObjectClass(bitmap);
    auto field = [&](const char* name) { return env->GetIntField(bitmap, env->GetFieldID(cls, name, "I")); };
    info->width = std::uint32_t(field("width"));
    info->height = std::uint32_t(field("height"));
    // Bytes from one row to the next, which may be more than width * 4; a copy has to step by this
    // and not by the width.
    info->stride = std::uint32_t(field("stride"));
    info->format = field("format");
    info->flags = 0;
    env->DeleteLocalRef(cls);
    return 0;
}

extern "C" int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels) {
    jclass cls = env->GetObjectClass(bitmap);
    auto array = static_cast<jbyteArray>(env->GetObjectField(bitmap, env->GetFieldID(cls, "pixels", "[B")));
    env->DeleteLocalRef(cls);
    // The array is needed again in the unlock, a separate call, while a local reference lasts no
    // longer than its frame. The global one also keeps the array from being collected in between.
    gLockedArray = static_cast<jbyteArray>(env->NewGlobalRef(array));
    env->DeleteLocalRef(array);
    gLockedPixels = env->GetByteArrayElements(gLockedArray, nullptr);
    *pixels = gLockedPixels;
    ++gLocks;
    return 0;
}

extern "C" int AndroidBitmap_unlockPixels(JNIEnv* env, jobject) {
    // JNI_ABORT frees the elements without writing them back, so changes made to the pixels may be
    // lost; the lock is good for reading. The elements go before the global reference, since the
    // release still needs the array.
    env->ReleaseByteArrayElements(gLockedArray, gLockedPixels, JNI_ABORT);
    env->DeleteGlobalRef(gLockedArray);
    gLockedArray = nullptr;
    ++gUnlocks;
    return 0;
}

namespace {

TEST_F(JniBridge, FontTextureCopiesTheBitmapRowByRow) {
    // Counts from zero, so the checks below do not depend on the tests that ran before.
    gLocks = gUnlocks = 0;
    qmjni::FontBitmap picture = qmjni::FontTexture::makeTexture("あ", 5, "NotoSans", 24.5f, 3, 2);
    EXPECT_EQ(takeCalls(env), "makeTexture あ|5|NotoSans|24.5|3|2");
    ASSERT_EQ(picture.width, 3);
    ASSERT_EQ(picture.height, 2);
    // The Java rows carry 8 padding bytes each; the copy is packed, so pixel (x, y) is at (y*3+x)*4.
    ASSERT_EQ(picture.rgba.size(), 3u * 2u * 4u);
    // With 3 pixels and 8 padding bytes a Java row takes 20 bytes. Pixel (1, 1) therefore lies at
    // 20 + 4 = 24 in the bitmap and at (1*3+1)*4 = 16 in the copy. Its first two bytes hold x and
    // y, so a copy that ignored the padding would show wrong coordinates from the second row on.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t* p = &picture.rgba[std::size_t(y * 3 + x) * 4];
            EXPECT_EQ(p[0], x);
            EXPECT_EQ(p[1], y);
            EXPECT_EQ(p[2], 5);
            EXPECT_EQ(p[3], 255);
        }
    }
    EXPECT_EQ(gLocks, 1);
    EXPECT_EQ(gUnlocks, 1);

    // A one-byte-a-pixel bitmap and no bitmap give an empty picture, never a wrong copy.
    EXPECT_TRUE(qmjni::FontTexture::makeTexture("a", 0, "A8", 12.0f, 4, 4).rgba.empty());
    EXPECT_EQ(qmjni::FontTexture::makeTexture("", 0, "f", 12.0f, 4, 4).width, 0);
    // Still 1: the format is looked at before the lock, so the one-byte bitmap was turned down
    // without touching its pixels.
    EXPECT_EQ(gLocks, 1);

    EXPECT_EQ(qmjni::FontTexture::sizeWithFont("曲名", "f", 18.0f), (std::array<int, 2>{20, 18}));
    // An empty text measures zero both ways, although the font size is 18.
    EXPECT_EQ(qmjni::FontTexture::sizeWithFont("", "f", 18.0f), (std::array<int, 2>{0, 0}));
    takeCalls(env);
}

// Ties native functions to the methods of a Java class. Registering a method again replaces the
// earlier function, so several tests can bind the same class. The assertions leave this helper but
// not the test that called it; a failed binding shows later as an UnsatisfiedLinkError when Java
// calls the method.
void bind(JNIEnv* env, const char* cls, std::vector<JNINativeMethod> methods) {
    jclass c = env->FindClass(cls);
    ASSERT_NE(c, nullptr) << cls;
    ASSERT_EQ(env->RegisterNatives(c, methods.data(), jint(methods.size())), 0) << cls;
    env->DeleteLocalRef(c);
}

// The casts are needed because JNINativeMethod has fields of type char* and void*. The signature
// must match the Java declaration exactly, or RegisterNatives() fails; the type of the C++
// function is lost in the cast and is not checked against it.
#define QM_NATIVE(name, sig, fn) JNINativeMethod{const_cast<char*>(name), const_cast<char*>(sig), reinterpret_cast<void*>(&fn)}

TEST_F(JniBridge, CallbacksFromJavaThreadsRunOnTheMainThread) {
    // The VM would find the exported functions by name in a loaded library; the test program binds
    // the same functions by hand.
    const std::string p = "com/vendrel/gamekit/plugin/";
    bind(env, (p + "ViewContext/ViewContext").c_str(),
         {QM_NATIVE("onCreate", "()V", Java_com_vendrel_gamekit_plugin_ViewContext_ViewContext_onCreate),
          QM_NATIVE("isTitle", "()Z", Java_com_vendrel_gamekit_plugin_ViewContext_ViewContext_isTitle)});
    bind(env, (p + "PushNotification").c_str(),
         {QM_NATIVE("sendRegistrationIdToServer", "()V",
                    Java_com_vendrel_gamekit_plugin_PushNotification_sendRegistrationIdToServer)});
    bind(env, (p + "sns/SNSShare").c_str(),
         {QM_NATIVE("showCallBack", "()V", Java_com_vendrel_gamekit_plugin_sns_SNSShare_showCallBack),
          QM_NATIVE("shareCallBack", "()V", Java_com_vendrel_gamekit_plugin_sns_SNSShare_shareCallBack)});
    bind(env, (p + "SchemeHelper/SchemeHelper").c_str(),
         {QM_NATIVE("setScheme", "(Ljava/lang/String;)V",
                    Java_com_vendrel_gamekit_plugin_SchemeHelper_SchemeHelper_setScheme)});
    bind(env, (p + "SmartBeatHelper").c_str(),
         {QM_NATIVE("getApiKey", "()Ljava/lang/String;", Java_com_vendrel_gamekit_plugin_SmartBeatHelper_getApiKey)});
    bind(env, (p + "Bluetooth/BluetoothRapper").c_str(),
         {QM_NATIVE("onStartServer", "()V", Java_com_vendrel_gamekit_plugin_Bluetooth_BluetoothRapper_onStartServer),
          QM_NATIVE("onDeviceFound", "(Ljava/lang/String;Ljava/lang/String;)V",
                    Java_com_vendrel_gamekit_plugin_Bluetooth_BluetoothRapper_onDeviceFound),
          QM_NATIVE("onFinishSerch", "()V", Java_com_vendrel_gamekit_plugin_Bluetooth_BluetoothRapper_onFinishSerch)});
    bind(env, (p + "ApplilinkConnect").c_str(),
         {QM_NATIVE("onRecommendClose", "()V", Java_com_vendrel_gamekit_plugin_ApplilinkConnect_onRecommendClose)});

    // The test's own thread counts as the main thread, as it is the one that runs the queue below.
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> ran;
    bool allOnMain = true;
    // Notes what ran and whether it ran on the main thread; one callback elsewhere makes allOnMain
    // false for good. The list has no lock, because the callbacks are expected here one after
    // another.
    auto note = [&](std::string what) {
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
        ran.push_back(std::move(what));
    };
    qmjni::EntryLinks& links = qmjni::entryLinks();
    ViewContext::sOnViewsReady = [&] { note("views ready"); };
    // Has to answer its caller at once, so it cannot wait in the main thread's queue and does not
    // use note().
    links.isTitle = [] { return true; };
    links.registrationIdChanged = [&] { note("boot account"); };
    links.shareShown = [&] { note("share shown"); };
    links.shareDone = [&] { note("share done"); };
    links.scheme = [&](const std::string& json) { note("scheme " + json); };
    links.bluetoothServerStarted = [&] { note("bt started"); };
    links.bluetoothDeviceFound = [&](const std::string& n, const std::string& a) { note("bt found " + n + " " + a); };
    links.bluetoothSearchFinished = [&] { note("bt finished"); };
    links.recommendClosed = [&] { note("recommend closed"); };

    jclass fire = env->FindClass("qmtest/Fire");
    jmethodID every = env->GetStaticMethodID(fire, "everyEntryPoint", "(Ljava/lang/String;)V");
    // The kanji in the JSON checks the text conversion along the whole way: into Java, back
    // through the entry point, and into the queued callback.
    jstring scheme = qmjni::newJavaString(env, "{\"chart_id\":\"曲42\"}");
    env->CallStaticVoidMethod(fire, every, scheme);
    ASSERT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(scheme);
    env->DeleteLocalRef(fire);

    // The two answering entry points answered on the Java thread; nothing else ran yet.
    EXPECT_EQ(takeCalls(env), "isTitle true\ngetApiKey 00000000-0000-0000-0000-000000000000");
    // Nothing may run before the main thread takes its turn, even though Java has already returned
    // from its calls.
    EXPECT_TRUE(ran.empty());

    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Repeats until a pass finds nothing, as a callback may queue more work.
    while (scheduler->runMainThreadQueue() > 0) {
    }
    EXPECT_TRUE(allOnMain);
    // The whole list is compared, so a callback that is lost, runs twice or changes its place
    // fails the test.
    EXPECT_EQ(ran, (std::vector<std::string>{"views ready", "boot account", "share shown", "share done", "scheme {\"chart_id\":\"曲42\"}",
                                             "bt started", "bt found ピクセル AA:BB:CC", "bt finished",
                                             "recommend closed"}));
    // The callbacks above refer to locals of this test, so they are replaced before those end.
    links = qmjni::EntryLinks::defaults();
    ViewContext::sOnViewsReady = [] {};
}

TEST_F(JniBridge, ShareAndWallCallbacksReachTheBridgesByDefault) {
    const std::string p = "com/vendrel/gamekit/plugin/";
    bind(env, (p + "sns/SNSShare").c_str(),
         {QM_NATIVE("showCallBack", "()V", Java_com_vendrel_gamekit_plugin_sns_SNSShare_showCallBack),
          QM_NATIVE("shareCallBack", "()V", Java_com_vendrel_gamekit_plugin_sns_SNSShare_shareCallBack)});
    bind(env, (p + "ApplilinkConnect").c_str(),
         {QM_NATIVE("onRecommendClose", "()V", Java_com_vendrel_gamekit_plugin_ApplilinkConnect_onRecommendClose)});
    // The defaults are what this test is about, so links left by another test must not stand in
    // for them.
    qmjni::entryLinks() = qmjni::EntryLinks::defaults();
    std::vector<std::string> ran;
    ShareLinks share;
    // Gives back the function that ends the hold. The bridge has to keep it until the sheet is
    // shown, which is where "release" appears.
    share.holdScreen = [&] {
        ran.push_back("hold");
        return std::function<void()>([&] { ran.push_back("release"); });
    };
    // Receives the caller's `done` and runs it after its own step, so "present" has to come before
    // "done".
    share.shared = [&](std::function<void()> done) {
        ran.push_back("present");
        done();
    };
    // The phone's program shares through the Java bridge.
    share.send = qmjni::SNSShare::doShare;
    share.picturePath = qmjni::SNSShare::getPicturePath;
    SNSShare::setLinks(share);
    ApplilinkConnect::addCloseEvent(nullptr, [&] { ran.push_back("badge reloaded"); });
    SNSShare::share("share", "曲を遊んだ", "https://q.example/info/", false, [&] { ran.push_back("done"); });
    // The third field is empty because the share was asked for without a picture; the last one is
    // the name passed first.
    EXPECT_EQ(takeCalls(env), "share 曲を遊んだ|https://q.example/info/||share");
    EXPECT_EQ(ran, std::vector<std::string>{"hold"});
    ran.clear();
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Calls the native method through its Java class, as the shell would, though from this thread.
    auto fire = [&](const char* cls, const char* method) {
        jclass c = env->FindClass((p + cls).c_str());
        env->CallStaticVoidMethod(c, env->GetStaticMethodID(c, method, "()V"));
        env->DeleteLocalRef(c);
    };
    fire("sns/SNSShare", "showCallBack");
    fire("sns/SNSShare", "shareCallBack");
    fire("ApplilinkConnect", "onRecommendClose");
    // The callbacks are queued even when they come in on the main thread, so none has run yet.
    EXPECT_TRUE(ran.empty());
    while (scheduler->runMainThreadQueue() > 0) {
    }
    // showCallBack releases the screen, shareCallBack gives "present" and "done", and
    // onRecommendClose reloads the badge, in the order they were fired.
    EXPECT_EQ(ran, (std::vector<std::string>{"release", "present", "done", "badge reloaded"}));
    // Both registrations hold references to `ran`, so they are undone before it goes; nullptr is
    // the key used when adding.
    ApplilinkConnect::removeCloseEvent(nullptr);
    SNSShare::setLinks(ShareLinks());
}

// Runs the main thread's queue until a pass finds nothing. One pass is not enough for Play Games:
// an answer can send the next request, as opening a snapshot leads to reading it, and its answer
// is queued in turn.
void drainMainThread() {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    while (scheduler->runMainThreadQueue() > 0) {
    }
}

TEST_F(JniBridge, PlayGamesRunsTheShellsClientAndItsAnswersComeBackOnTheMainThread) {
    const std::string p = "com/vendrel/gamekit/plugin/GooglePlayGamesServices";
    bind(env, p.c_str(),
         {QM_NATIVE("nativeOnAuthActionStarted", "(I)V",
                    Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnAuthActionStarted),
          QM_NATIVE("nativeOnAuthActionFinished", "(II)V",
                    Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnAuthActionFinished),
          QM_NATIVE("nativeOnResult", "(IILjava/lang/String;)V",
                    Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnResult)});
    // The entry point is called directly as a C function; the null stands where the VM would pass
    // the class.
    Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeInitGPGS(env, nullptr);
    drainMainThread();
    // The client starts with a silent sign-in; nothing else works until the player is signed in.
    EXPECT_EQ(takeCalls(env), "startSilentSignIn");
    std::vector<bool> told;
    GooglePlayGamesServices::setSignInListener([&](bool signedIn) { told.push_back(signedIn); });
    GooglePlayGamesServices::beginUserInitiatedSignIn();
    drainMainThread();
    // The listener is told once, and with true; a second message would make the list longer.
    EXPECT_EQ(told, std::vector<bool>{true});
    // Drops the lines of the sign-in, so the first case below sees its own calls alone.
    takeCalls(env);

    struct Case {
        const char* name;
        std::function<void()> call;
        std::string received;  // what the Java client recorded
    };
    // A mark that no answer contains, so a read that never calls back is seen.
    std::string cloud = "<none>";
    int fetchedStatus = 0;
    std::vector<GooglePlayGamesServices::CloudAchievement> fetched;
    // The rows run in this order against one signed-in client, and some build on those before: the
    // save is held back until the row after it has read the cloud copy and released it, and the
    // last read then finds the saved text. Moving a row changes what is recorded.
    const std::vector<Case> cases = {
        {"unlock, then the check of the unlock", [] { GooglePlayGamesServices::unlockAchievement("a1"); },
         "unlockAchievement a1\nfetchAchievement a1"},
        // The client holds 2 steps: reaching 5 takes 3 more.
        {"a value", [] { GooglePlayGamesServices::setValueAchievement("a2", 5); },
         "fetchAchievement a2\nincrementAchievement a2 3\nfetchAchievement a2"},
        {"a value already passed", [] { GooglePlayGamesServices::setValueAchievement("a2", 1); }, "fetchAchievement a2"},
        {"every achievement",
         [&] {
             GooglePlayGamesServices::FetchAll([&](int s, std::vector<GooglePlayGamesServices::CloudAchievement> a) {
                 fetchedStatus = s;
                 fetched = std::move(a);
             });
         },
         "fetchAllAchievements"},
        {"a score past 32 bits", [] { GooglePlayGamesServices::submitScore("board", 1234567890123ULL); },
         "submitScore board 1234567890123"},
        {"the screens",
         [] {
             // The two screens are in one row to show that both requests go out, in the order they
             // were asked for.
             GooglePlayGamesServices::showAchievements();
             GooglePlayGamesServices::showLeaderboard("board");
         },
         "showAllAchievementsUI\nshowLeaderboardUI board"},
        // After the sign-in a save waits until the cloud copy has been read and decided on.
        {"a save", [] { GooglePlayGamesServices::save("{\"名前\": \"曲 \\u00e9\"}"); }, ""},
        {"the cloud copy read and the local data kept",
         [] {
             // The read has to be finished before releaseCloudSaves(), so the queue is emptied in
             // between. Then `true` keeps the local data, and the waiting save is committed after
             // opening the snapshot again.
             GooglePlayGamesServices::read([](std::string) {});
             drainMainThread();
             GooglePlayGamesServices::releaseCloudSaves(true);
         },
         "openSnapshot quilmora\nreadSnapshot quilmora v1\n"
         "openSnapshot quilmora\ncommitSnapshot quilmora|v1|quilmora save data|{\"名前\": \"曲 \\u00e9\"}"},
        {"a read", [&] { GooglePlayGamesServices::read([&](std::string t) { cloud = std::move(t); }); },
         "openSnapshot quilmora\nreadSnapshot quilmora v1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        // Must come before the comparison: what follows an answer, such as the increment after a
        // fetch, is recorded only once the queue has run.
        drainMainThread();
        EXPECT_EQ(takeCalls(env), c.received);
    }
    EXPECT_EQ(fetchedStatus, 1);
    // An assertion and not an expectation, because the lines below index both entries.
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_TRUE(fetched[0].unlocked);
    EXPECT_EQ(fetched[1].steps, 4);
    EXPECT_EQ(fetched[1].totalSteps, 10);
    EXPECT_EQ(cloud, "{\"名前\": \"曲 \\u00e9\"}");

    // A conflict keeps the version changed last and opens again.
    jclass client = env->FindClass(p.c_str());
    // Makes the Java client report a conflict on the next open. The record below shows the way
    // through it: open, resolve c7 with v2, open again and then read.
    env->SetStaticBooleanField(client, env->GetStaticFieldID(client, "conflictNext", "Z"), JNI_TRUE);
    GooglePlayGamesServices::read([&](std::string t) { cloud = std::move(t); });
    drainMainThread();
    EXPECT_EQ(cloud, "kept v2");
    EXPECT_EQ(takeCalls(env), "openSnapshot quilmora\nresolveConflict c7 v2\nopenSnapshot quilmora\nreadSnapshot quilmora v1");

    // Answers nobody waits for, and answers that are no JSON, change nothing.
    jstring junk = qmjni::newJavaString(env, "{broken");
    // No request carries the number 9999 and the text is broken JSON, so the answer has to be
    // dropped. The request after it shows that the client still works.
    Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnResult(env, client, 9999, 1, junk);
    drainMainThread();
    env->DeleteLocalRef(junk);
    GooglePlayGamesServices::showSelectUIOperation();
    drainMainThread();
    EXPECT_EQ(takeCalls(env), "showSnapshotSelectUI");

    // The activity stopped while signed in and the connection dropped: its start signs in again.
    env->CallStaticVoidMethod(client, env->GetStaticMethodID(client, "disconnect", "()V"));
    // Drops what the disconnect recorded, so that a sign-in found below comes from the restart.
    takeCalls(env);
    Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityStopped(env, client);
    Java_com_vendrel_gamekit_plugin_GooglePlayGamesServices_nativeOnActivityStarted(env, client);
    drainMainThread();
    // Searches instead of comparing, so other calls made around the restart do not matter.
    EXPECT_NE(takeCalls(env).find("startSilentSignIn"), std::string::npos);
    env->DeleteLocalRef(client);

    // The listener refers to `told`, a local, so it is removed before the test ends.
    GooglePlayGamesServices::setSignInListener(nullptr);
    GooglePlayGamesServices::shutdown();
}

}  // namespace
