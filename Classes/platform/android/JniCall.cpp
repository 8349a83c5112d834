/*
 * Runs static Java methods from C++ and converts text between UTF-8 and UTF-16. The public call
 * helpers all go through run, which gets the thread's environment, opens a local frame, finds the
 * class and method, converts the arguments, makes the call through a small lambda and closes the
 * frame. Java objects live only as long as that frame, so results are turned into C++ values
 * inside the lambda. The one shared state is the virtual machine pointer, which setJavaVM must
 * store before a call can succeed.
 */
#include "Classes/platform/android/JniCall.h"

#include <atomic>
#include <vector>

namespace qmjni {

const char* const kPackage = "com/vendrel/gamekit/plugin/";

namespace {
// Atomic because the thread that loads the library stores it while other threads may read it.
std::atomic<JavaVM*> sVM{nullptr};

// A frame's room: the class, the arguments' strings and the result.
constexpr jint kFrameRefs = 16;

// Splits the code point into groups of 6 bits behind a lead byte that tells the length. U+00E9
// becomes 0xC3 0xA9: 0xE9 >> 6 is 3, and the low 6 bits are 0x29.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Decodes one character per round. For E3 81 82 the lead byte gives extra = 2 and c = 3; the next
// bytes make it 0xC1 and then 0x3042.
std::u16string utf16FromUtf8(const std::string& in) {
    std::u16string out;
    // The byte count is enough room, as no byte yields more than one UTF-16 unit.
    out.reserve(in.size());
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = in[i];
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text fails here, before the loop would read past
        // it.
        bool ok = extra >= 0 && i + std::size_t(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char t = in[i + k];
            if ((t & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not characters.
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // ok is tested first because extra is -1 for a bad lead byte and must not index kMin.
        if (ok && (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        // Only one byte is skipped, so good text after a bad byte survives: C3 41 gives U+FFFD and
        // then 'A'.
        if (!ok) {
            out += char16_t(0xFFFD);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper and lower 10 bits make the pair D83D DE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += extra + 1;
    }
    return out;
}

// The class and method of a call, or nothing (with any pending exception cleared).
struct Target {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID method = nullptr;
};

Target find(JNIEnv* env, const char* classPath, const char* method, const char* signature) {
    Target t;
    t.env = env;
    const std::string path = std::string(kPackage) + classPath;
    t.cls = env->FindClass(path.c_str());
    if (!t.cls) {
        // A failed lookup leaves a Java exception pending, and further JNI calls are not allowed
        // until it is cleared.
        env->ExceptionClear();
        return t;
    }
    t.method = env->GetStaticMethodID(t.cls, method, signature);
    if (!t.method) env->ExceptionClear();
    return t;
}

// The strings made here are local references, so this must run inside the frame that run opens.
std::vector<jvalue> toValues(JNIEnv* env, std::initializer_list<Arg> args) {
    std::vector<jvalue> values;
    values.reserve(args.size());
    for (const Arg& a : args) {
        jvalue v = a.value;
        if (a.kind == Arg::Kind::String) v.l = newJavaString(env, a.text);
        values.push_back(v);
    }
    return values;
}

// Runs `call` inside a local frame with the class and method found; false when anything was
// missing or the Java side threw.
template <typename Call>
bool run(const char* classPath, const char* method, const char* signature, std::initializer_list<Arg> args,
         Call call) {
    JNIEnv* env = currentEnv();
    if (!env) return false;
    // The room grows with the arguments: makeTexture passes six, so its frame asks for 22
    // references.
    if (env->PushLocalFrame(kFrameRefs + jint(args.size())) != 0) {
        env->ExceptionClear();
        return false;
    }
    bool ok = false;
    Target t = find(env, classPath, method, signature);
    if (t.method) {
        std::vector<jvalue> values = toValues(env, args);
        ok = call(env, t.cls, t.method, values.empty() ? nullptr : values.data());
        // Clearing here covers exceptions from the Java method and from the lambda's own JNI
        // calls, so none stays pending for the next call.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            ok = false;
        }
    }
    // Every path after the push must reach this pop; it releases the class, the strings and the
    // result together.
    env->PopLocalFrame(nullptr);
    return ok;
}
}  // namespace

void setJavaVM(JavaVM* vm) {
    sVM = vm;
}

JavaVM* javaVM() {
    return sVM;
}

// A JNIEnv belongs to one thread, so it is asked for each time and not stored.
JNIEnv* currentEnv() {
    JavaVM* vm = sVM;
    if (!vm) return nullptr;
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) return static_cast<JNIEnv*>(env);
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    const std::u16string text = utf16FromUtf8(utf8);
    return env->NewString(reinterpret_cast<const jchar*>(text.data()), jsize(text.size()));
}

std::string fromJavaString(JNIEnv* env, jstring text) {
    std::string out;
    if (!text) return out;
    const jsize n = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return out;
    }
    out.reserve(std::size_t(n));
    for (jsize i = 0; i < n; ++i) {
        char32_t c = chars[i];
        // Joins a valid pair into one character and steps over its second half: D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    // The characters are held until here and must be released on the path that got them.
    env->ReleaseStringChars(text, chars);
    return out;
}

Arg Arg::str(std::string text) {
    Arg a{Kind::String, std::move(text)};
    return a;
}

Arg Arg::boolean(bool on) {
    Arg a{Kind::Boolean, {}};
    a.value.z = on ? JNI_TRUE : JNI_FALSE;
    return a;
}

Arg Arg::integer(int number) {
    Arg a{Kind::Int, {}};
    a.value.i = number;
    return a;
}

Arg Arg::int64(long long number) {
    Arg a{Kind::Long, {}};
    a.value.j = jlong(number);
    return a;
}

Arg Arg::real(float number) {
    Arg a{Kind::Float, {}};
    a.value.f = number;
    return a;
}

void callVoid(const char* classPath, const char* method, const char* signature, std::initializer_list<Arg> args) {
    run(classPath, method, signature, args, [](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
        env->CallStaticVoidMethodA(c, m, v);
        return true;
    });
}

bool callBool(const char* classPath, const char* method, const char* signature, std::initializer_list<Arg> args) {
    jboolean result = JNI_FALSE;
    const bool ok = run(classPath, method, signature, args, [&](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
        result = env->CallStaticBooleanMethodA(c, m, v);
        return true;
    });
    // After a Java exception the returned value has no meaning, so ok decides first.
    return ok && result == JNI_TRUE;
}

int callInt(const char* classPath, const char* method, const char* signature, std::initializer_list<Arg> args) {
    jint result = 0;
    const bool ok = run(classPath, method, signature, args, [&](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
        result = env->CallStaticIntMethodA(c, m, v);
        return true;
    });
    return ok ? int(result) : 0;
}

std::string callString(const char* classPath, const char* method, const char* signature,
                       std::initializer_list<Arg> args) {
    std::string result;
    const bool ok = run(classPath, method, signature, args, [&](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
        jobject text = env->CallStaticObjectMethodA(c, m, v);
        // With an exception pending the string must not be read; run clears it after the lambda
        // returns.
        if (env->ExceptionCheck()) return false;
        result = fromJavaString(env, static_cast<jstring>(text));
        return true;
    });
    return ok ? result : std::string();
}

bool callObject(const char* classPath, const char* method, const char* signature, std::initializer_list<Arg> args,
                const std::function<void(JNIEnv*, jobject)>& use) {
    return run(classPath, method, signature, args, [&](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
        jobject object = env->CallStaticObjectMethodA(c, m, v);
        if (env->ExceptionCheck() || !object) return false;
        use(env, object);
        return true;
    });
}

}  // namespace qmjni
