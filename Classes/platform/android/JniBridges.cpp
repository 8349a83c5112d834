/*
 * Forwards the game's platform requests to static methods of the Android shell's Java classes. A
 * bridge method pairs a class path, a Java method name and a JNI signature with its arguments, and
 * hands them to the call helper that fits the return type. No state is kept here: a question is
 * put to Java again on each call, and a failed call looks like an ordinary zero answer. Events
 * that Java raises later arrive through the exported functions in JniEntryPoints.cpp.
 */
#include "Classes/platform/android/JniBridges.h"

#include "Classes/platform/android/AndroidBitmap.h"
#include "Classes/platform/android/JniCall.h"

namespace qmjni {

namespace {
// These paths are relative to kPackage, which is put in front at the lookup, and use slashes where
// Java source has dots. They must match the Java classes letter by letter, because a misspelt one
// fails only at run time and without a message.
constexpr const char* kSystemInfo = "SystemInfo/SystemInfo";
constexpr const char* kViewContext = "ViewContext/ViewContext";
constexpr const char* kNotification = "Notification/SimpleNotificationManager";
constexpr const char* kPush = "PushNotification";
constexpr const char* kShare = "sns/SNSShare";
constexpr const char* kReporter = "SmartBeatHelper";
constexpr const char* kBluetooth = "Bluetooth/BluetoothRapper";
constexpr const char* kCipher = "Cipher/AESCipher";
constexpr const char* kFont = "font/FontTexture";
constexpr const char* kAds = "ApplilinkConnect";
constexpr const char* kReward = "CAReword";

constexpr const char* kNoArgs = "()V";
constexpr const char* kText = "()Ljava/lang/String;";
constexpr const char* kFlag = "()Z";
constexpr const char* kOneString = "(Ljava/lang/String;)V";
constexpr const char* kThreeStrings = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
}  // namespace

void SystemInfo::openStore(const std::string&) {
    callVoid(kSystemInfo, "openStore", kNoArgs);
}
std::string SystemInfo::getAppVersion() {
    return callString(kSystemInfo, "getAppVersion", kText);
}
std::string SystemInfo::getAppVersionName() {
    return callString(kSystemInfo, "getAppVersionName", kText);
}
std::string SystemInfo::getLocation() {
    return callString(kSystemInfo, "getLocation", kText);
}
std::string SystemInfo::getOS() {
    return callString(kSystemInfo, "getOS", kText);
}
std::string SystemInfo::getDevice() {
    return callString(kSystemInfo, "getDevice", kText);
}
// Android API levels start at 1, so 0 tells that the call failed.
int SystemInfo::getAPILevel() {
    return callInt(kSystemInfo, "getAPILevel", "()I");
}
void SystemInfo::closeKeyBoard() {
    callVoid(kSystemInfo, "closeKeyBoard", kNoArgs);
}
// Arg::boolean fills the z member of the jvalue union, which is the one a Z parameter reads, so
// the kind of Arg and the signature have to change together.
void SystemInfo::deviceMute(bool mute) {
    callVoid(kSystemInfo, "deviceMute", "(Z)V", {Arg::boolean(mute)});
}

// False covers a failed call as well as a shell that answered no, so only true is a reason to wait
// for the onCreate callback.
bool ViewContext::setGameViewFront(bool game) {
    return callBool(kViewContext, "setGameViewFront", "(Z)Z", {Arg::boolean(game)});
}
void ViewContext::setIsUseVide(bool use) {
    callVoid(kViewContext, "setIsUseVide", "(Z)V", {Arg::boolean(use)});
}

// The JSON crosses as one string and is not parsed or checked on this side.
void NotificationManager::setNotification(const std::string& json) {
    callVoid(kNotification, "setNotification", kOneString, {Arg::str(json)});
}
void NotificationManager::removeNotification() {
    callVoid(kNotification, "removeNotification", kNoArgs);
}

// The Java callback sendRegistrationIdToServer carries no id, so the text itself is fetched
// through this call.
std::string PushNotification::getRegistrationId() {
    return callString(kPush, "getRegistrationId", kText);
}
bool PushNotification::checkPlayServices() {
    return callBool(kPush, "checkPlayServices", kFlag);
}

std::string SNSShare::getPicturePath() {
    return callString(kShare, "getPicturePath", kText);
}
// The Java method is named share, not doShare. Nothing is returned: progress comes back through
// showCallBack and shareCallBack, and a call that fails in the bridge gives the caller no sign.
void SNSShare::doShare(const std::string& text, const std::string& url, const std::string& picture,
                       const std::string& rest) {
    callVoid(kShare, "share", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
             {Arg::str(text), Arg::str(url), Arg::str(picture), Arg::str(rest)});
}

void SmartBeatHelper::enableLogCat() {
    callVoid(kReporter, "enableLogCat", kNoArgs);
}
void SmartBeatHelper::setUserId(const std::string& id) {
    callVoid(kReporter, "setUserId", kOneString, {Arg::str(id)});
}
void SmartBeatHelper::addExtraData(const std::string& key, const std::string& value) {
    callVoid(kReporter, "addExtraData", "(Ljava/lang/String;Ljava/lang/String;)V", {Arg::str(key), Arg::str(value)});
}
void SmartBeatHelper::leaveBreadcrumb(const std::string& text) {
    callVoid(kReporter, "leaveBreadcrumb", kOneString, {Arg::str(text)});
}

// The Java name differs here as well: startDiscoverable. The answer comes later through
// onStartServer.
void Bluetooth::startServer() {
    callVoid(kBluetooth, "startDiscoverable", kNoArgs);
}
// Returns without results; devices arrive one at a time through onDeviceFound, and onFinishSerch
// marks the end.
void Bluetooth::searchServer() {
    callVoid(kBluetooth, "searchServer", kNoArgs);
}
void Bluetooth::connect(const std::string& address) {
    callVoid(kBluetooth, "connect", kOneString, {Arg::str(address)});
}
void Bluetooth::sendMessage(const std::string& text) {
    callVoid(kBluetooth, "sendMessage", kOneString, {Arg::str(text)});
}
void Bluetooth::cancelDiscovery() {
    callVoid(kBluetooth, "cancelDiscovery", kNoArgs);
}
void Bluetooth::cancel() {
    callVoid(kBluetooth, "cancel", kNoArgs);
}

// Text and key both cross as Java strings, so they must be valid UTF-8: a stray byte such as 0xFF
// would reach Java as U+FFFD, and a key of raw bytes would not arrive intact.
std::string Cipher::AESEncode(const std::string& text, const std::string& key) {
    return callString(kCipher, "encrypt", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                      {Arg::str(text), Arg::str(key)});
}

FontBitmap FontTexture::makeTexture(const std::string& text, int align, const std::string& fontName,
                                    float fontSize, int width, int height) {
    FontBitmap picture;
    // The lambda may capture picture by reference because callObject runs it before returning. The
    // pixels have to be copied inside it, since the bitmap's local reference ends with the call's
    // frame. If the lambda does not run, picture stays 0 by 0 with no bytes.
    callObject(kFont, "makeTexture", "(Ljava/lang/String;ILjava/lang/String;FII)Landroid/graphics/Bitmap;",
               {Arg::str(text), Arg::integer(align), Arg::str(fontName), Arg::real(fontSize), Arg::integer(width),
                Arg::integer(height)},
               [&](JNIEnv* env, jobject bitmap) { picture = readBitmap(env, bitmap); });
    return picture;
}

std::array<int, 2> FontTexture::sizeWithFont(const std::string& text, const std::string& fontName, float fontSize) {
    std::array<int, 2> size{0, 0};
    callObject(kFont, "sizeWithFont", "(Ljava/lang/String;Ljava/lang/String;F)[I",
               {Arg::str(text), Arg::str(fontName), Arg::real(fontSize)}, [&](JNIEnv* env, jobject result) {
                   jintArray numbers = static_cast<jintArray>(result);
                   // Asking for two elements of a shorter array would raise a Java exception.
                   // Extra elements are ignored: {120, 32, 5} gives {120, 32}.
                   if (env->GetArrayLength(numbers) < 2) return;
                   jint both[2] = {0, 0};
                   env->GetIntArrayRegion(numbers, 0, 2, both);
                   // The exception is cleared at once, and the early return leaves size at {0, 0}.
                   if (env->ExceptionCheck()) {
                       env->ExceptionClear();
                       return;
                   }
                   // Both numbers are set together after the copy succeeded, so a caller does not
                   // see a half-filled size.
                   size = {int(both[0]), int(both[1])};
               });
    return size;
}

// The two flags have the same type, so neither the compiler nor the signature notices if they are
// swapped.
void ApplilinkConnect::initialize(bool a, bool b, const std::string& uid) {
    callVoid(kAds, "initialize", "(ZZLjava/lang/String;)V", {Arg::boolean(a), Arg::boolean(b), Arg::str(uid)});
}
void ApplilinkConnect::setUserID(const std::string& uid) {
    callVoid(kAds, "setUserID", kOneString, {Arg::str(uid)});
}
// False also stands for a failed call, here and in the other yes-or-no questions below.
bool ApplilinkConnect::isInitialize() {
    return callBool(kAds, "isInitialize", kFlag);
}
bool ApplilinkConnect::isWaitReward() {
    return callBool(kAds, "isWaitReward", kFlag);
}
bool ApplilinkConnect::isWaitRecommend() {
    return callBool(kAds, "isWaitRecommend", kFlag);
}
int ApplilinkConnect::unReadCount() {
    return callInt(kAds, "unReadCount", "()I");
}
bool ApplilinkConnect::is_openRewardAppliView() {
    return callBool(kAds, "is_openRewardAppliView", kFlag);
}
bool ApplilinkConnect::is_rewardAllInstall() {
    return callBool(kAds, "is_rewardAllInstall", kFlag);
}
bool ApplilinkConnect::is_openRecommendAppliView() {
    return callBool(kAds, "is_openRecommendAppliView", kFlag);
}
void ApplilinkConnect::openRewardAppliView(const std::string& placement) {
    callVoid(kAds, "openRewardAppliView", kOneString, {Arg::str(placement)});
}
void ApplilinkConnect::openRecommendAppliView(const std::string& placement) {
    callVoid(kAds, "openRecommendAppliView", kOneString, {Arg::str(placement)});
}
void ApplilinkConnect::openInterstitial(const std::string& placement) {
    callVoid(kAds, "openInterstitial", kOneString, {Arg::str(placement)});
}
void ApplilinkConnect::closeInterstitial() {
    callVoid(kAds, "closeInterstitial", kNoArgs);
}
void ApplilinkConnect::openAdArea(const std::string& placement, int width, int height) {
    callVoid(kAds, "openAdArea", "(Ljava/lang/String;II)V",
             {Arg::str(placement), Arg::integer(width), Arg::integer(height)});
}
void ApplilinkConnect::closeAdArea() {
    callVoid(kAds, "closeAdArea", kNoArgs);
}
// Three strings of one type: their order is the whole contract with the Java method.
void ApplilinkConnect::showOwnAd(const std::string& a, const std::string& b, const std::string& c) {
    callVoid(kAds, "showOwnAd", kThreeStrings, {Arg::str(a), Arg::str(b), Arg::str(c)});
}
void ApplilinkConnect::touchOwnAd(const std::string& a, const std::string& b, const std::string& c) {
    callVoid(kAds, "touchOwnAd", kThreeStrings, {Arg::str(a), Arg::str(b), Arg::str(c)});
}
void ApplilinkConnect::postAnalysisData(const std::string& text) {
    callVoid(kAds, "postAnalysisData", kOneString, {Arg::str(text)});
}

void CAReword::open(const std::string& a, const std::string& b) {
    callVoid(kReward, "open", "(Ljava/lang/String;Ljava/lang/String;)V", {Arg::str(a), Arg::str(b)});
}

}  // namespace qmjni
