#pragma once
// Calls from the game into the Java classes of the Android shell, and the text conversions both
// directions need. Every call looks its class up again (the shell's classes may be loaded late or
// replaced), runs inside a local frame of its own so that no local reference outlives it, and
// answers the type's zero value ("", 0, false) when the virtual machine, the class or the method is
// missing or the Java side throws. Calls are made on the engine's main thread.
#include <jni.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace qmjni {

// The shell's package: every class path the bridges name lies under it.
extern const char* const kPackage;  // "com/vendrel/gamekit/plugin/"

// The virtual machine the library was loaded into (JNI_OnLoad on the phone, the test's own VM).
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();
// The calling thread's environment, attaching the thread when it is not yet; null without a VM.
JNIEnv* currentEnv();

// Text as Java holds it (UTF-16) from UTF-8 and back. Invalid UTF-8 bytes and unpaired surrogates
// become U+FFFD, so text from outside never breaks a call. Characters outside the basic plane pass
// as surrogate pairs (the VM's own "modified UTF-8" would mangle them).
jstring newJavaString(JNIEnv* env, const std::string& utf8);
std::string fromJavaString(JNIEnv* env, jstring text);

// One argument of a call; strings become Java strings inside the call's frame.
struct Arg {
    enum class Kind { String, Boolean, Int, Long, Float } kind;
    std::string text;
    jvalue value{};

    static Arg str(std::string text);
    static Arg boolean(bool on);
    static Arg integer(int number);
    static Arg int64(long long number);
    static Arg real(float number);
};

// Static method calls on kPackage + classPath.
void callVoid(const char* classPath, const char* method, const char* signature, std::initializer_list<Arg> args = {});
bool callBool(const char* classPath, const char* method, const char* signature, std::initializer_list<Arg> args = {});
int callInt(const char* classPath, const char* method, const char* signature, std::initializer_list<Arg> args = {});
std::string callString(const char* classPath, const char* method, const char* signature,
                       std::initializer_list<Arg> args = {});
// A call returning an object: `use` reads it while the call's frame is open (it is not called for a
// null result or a failed call). Returns whether `use` ran.
bool callObject(const char* classPath, const char* method, const char* signature, std::initializer_list<Arg> args,
                const std::function<void(JNIEnv*, jobject)>& use);

}  // namespace qmjni
