/*
 * Writes the recorded arguments of a kernel to a JSON text file. Record collects entries up to a
 * fixed capacity, WriteInputs creates the writer on first use and writes the entries marked as
 * input, and WriteOutputs writes those marked as output, flushes and empties the list. WriteInputs
 * has to come first, as without a writer WriteOutputs only empties the list. Buffers and images
 * are locked and read at the time of writing, so they must outlive both calls.
 */
#include "oxa/dump/dumper.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "oxa/buffer.h"
#include "oxa/image.h"
#include "oxa/trace.h"
#include "qor/runtime.h"

namespace oxa {
namespace {

const wchar_t* const kDumperTraceFile = L"impl/components/VideoProcessor/oxa/sources/src/oxadumper";

#ifdef _WIN32
constexpr wchar_t kPathSeparator = L'\\';
#else
constexpr wchar_t kPathSeparator = L'/';
#endif

const wchar_t* const kDumpSuffix = L".json.txt";

// A name that stays inside its folder: not empty, no separator, not "." or "..".
bool IsPlainFileName(const wchar_t* name) {
    // Null has to be ruled out before the string is built from it.
    if (!name || !*name) return false;
    const std::wstring s(name);
    // Both kinds of slash are refused on every platform, so "a/b" and "a\b" fail everywhere, while
    // "a.b" passes.
    return s != L"." && s != L".." && s.find_first_of(L"/\\") == std::wstring::npos;
}

const char* TypeName(oxa_uint32 type) {
    static const char* const names[] = {"UNKNOWN", "UINT8", "UINT16", "UINT32", "UINT64", "INT8",  "INT16",
                                        "INT32",   "INT64", "FLOAT",  "DOUBLE", "Buffer",  "Buffer"};
    // The index is not checked and must be at most 12; WriteEntry passes only types it has
    // matched. Images share the name "Buffer" and can be told apart by their Width and Height
    // keys.
    return names[type];
}

// The low 32 bits of value read as the integer type, as a signed 32-bit integer.
oxa_int32 IntegerValue(oxa_uint32 type, oxa_uint64 value) {
    const auto low = static_cast<oxa_uint32>(value);
    // The narrow types are cut to their width first, then widened with their own sign: a low byte
    // of 0xFF gives 255 as type 1 and -1 as type 5.
    switch (type) {
        case 1: return static_cast<oxa_uint8>(low);
        case 2: return static_cast<oxa_uint16>(low);
        case 5: return static_cast<oxa_int8>(low);
        case 6: return static_cast<oxa_int16>(low);
    }
    return static_cast<oxa_int32>(low);
}

double FloatingValue(oxa_uint32 type, oxa_uint64 value) {
    if (type == kDumpDouble) {
        double d;
        std::memcpy(&d, &value, sizeof(d));
        return d;
    }
    // A float sits in the low 32 bits, where SetKernelArgFloat put it, whereas a double uses all
    // 64.
    const auto low = static_cast<oxa_uint32>(value);
    float f;
    std::memcpy(&f, &low, sizeof(f));
    return f;
}

template <class T>
T* PointerOf(oxa_uint64 value) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(value));
}

std::string Hex(const oxa_uint8* data, qor_size n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out(2 * n, '0');
    for (qor_size i = 0; i < n; ++i) {
        // The high half of the byte comes first, so 0x3A is written as "3A".
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
    return out;
}

}  // namespace

// Only works out the file name; the file is left to WriteInputs, so a kernel that never runs
// creates none. Returns null when the name is not plain or the path is too long.
std::unique_ptr<OxaDumper> OxaDumper::Create(const std::wstring& folder, const wchar_t* idName) {
    if (!IsPlainFileName(idName)) {
        OxaTraceFailedCondition(kDumperTraceFile, __LINE__, L"IsPlainFileName(idName)");
        return nullptr;
    }
    std::wstring fileName = folder;
    // Adds a separator only where one is needed. An empty folder gets none, which leaves the name
    // relative to the current directory.
    if (!fileName.empty() && fileName.back() != kPathSeparator) fileName += kPathSeparator;
    fileName += idName;
    fileName += kDumpSuffix;
    if (fileName.size() >= kFileNameCapacity) {
        OxaTraceFailedCondition(kDumperTraceFile, __LINE__, L"fileName.size() < kFileNameCapacity");
        return nullptr;
    }
    return std::unique_ptr<OxaDumper>(new OxaDumper(std::move(fileName)));
}

void OxaDumper::RemoveAll(const std::wstring& folder) {
    namespace fs = std::filesystem;
    const std::string suffix = qor::qor_from_unicode_to_utf8(kDumpSuffix);
    // With error codes, file system failures do not throw: a folder that cannot be opened ends the
    // loop at once, and a file that cannot be removed does not stop the others.
    std::error_code error, ignored;
    for (fs::directory_iterator it(qor::qor_from_unicode_to_utf8(folder.c_str()), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The suffix has 9 characters, so "a.json.txt" with 10 is compared from position 1 and
        // matches. A file named just ".json.txt" is kept, as are directories; subfolders are not
        // entered.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            it->is_regular_file(ignored))
            fs::remove(it->path(), ignored);
    }
}

OxaDumper::~OxaDumper() { Close(); }

void OxaDumper::Record(const DumpArgEntry& entry) {
    // Entries beyond the capacity are dropped without a trace.
    if (m_count < kCapacity) m_entries[m_count++] = entry;
}

void OxaDumper::WriteInputs() {
    if (!m_writer) {
        m_writer = std::make_unique<JsonWriter>(qor::qor_from_unicode_to_utf8(m_fileName.c_str()).c_str());
        m_writer->BeginObject();
    }
    WriteArray("Inputs", false);
}

void OxaDumper::WriteOutputs() {
    if (m_writer) {
        WriteArray("Outputs", true);
        m_writer->EndObject();
        m_writer->Flush();
    }
    // Done even without a writer, so that old pointers are not used in a later dump.
    m_count = 0;
}

void OxaDumper::Close() {
    if (m_writer && m_writer->InArrayOfObject()) {
        m_writer->EndArray();
        m_writer->EndObject();
    }
    // Entries recorded but not yet written are dropped. A later WriteInputs would make a new
    // writer for the same file name.
    m_writer.reset();
    m_count = 0;
}

void OxaDumper::WriteArray(const char* key, bool outputs) {
    m_writer->Key(key);
    m_writer->BeginArray();
    // Entries keep the order in which they were recorded. One marked as both input and output
    // appears in both arrays, with its contents read afresh each time.
    for (oxa_uint32 i = 0; i < m_count; ++i)
        if (outputs ? m_entries[i].output : m_entries[i].input) WriteEntry(m_entries[i]);
    m_writer->EndArray();
}

void OxaDumper::WriteEntry(const DumpArgEntry& entry) {
    if (entry.type >= kDumpUInt8 && entry.type <= kDumpInt64) {
        m_writer->BeginObject();
        m_writer->Key("Type");
        m_writer->String(TypeName(entry.type));
        m_writer->Key("Value");
        m_writer->Int(IntegerValue(entry.type, entry.value));
        m_writer->EndObject();
    } else if (entry.type == kDumpFloat || entry.type == kDumpDouble) {
        m_writer->BeginObject();
        m_writer->Key("Type");
        m_writer->String(TypeName(entry.type));
        m_writer->Key("Value");
        m_writer->Double(FloatingValue(entry.type, entry.value));
        m_writer->EndObject();
    } else if (entry.type == kDumpBuffer) {
        WriteBuffer(entry);
    } else if (entry.type == kDumpImage) {
        WriteImage(entry);
    } else {
        // An unknown type is traced and adds nothing to the array.
        OxaTraceFailedCondition(kDumperTraceFile, __LINE__, L"false");
    }
}

void OxaDumper::WriteBuffer(const DumpArgEntry& entry) {
    // The value was taken from an OxaBuffer pointer, so it must be turned back into exactly that
    // type; a pointer to a derived class could hold a different address.
    OxaBuffer* buffer = PointerOf<OxaBuffer>(entry.value);
    void* data = nullptr;
    // A buffer locked elsewhere is left out; only what this locked is unlocked.
    if (buffer->Lock(OxaLock::Read, &data) != OxaResult::Ok) return;
    const qor_size size = buffer->GetSize();
    // Two characters per byte, all held in memory at once: a buffer of 1 MiB needs a string of 2
    // MiB.
    const std::string hex = Hex(static_cast<const oxa_uint8*>(data), size);
    m_writer->BeginObject();
    m_writer->Key("Type");
    m_writer->String(TypeName(kDumpBuffer));
    m_writer->Key("Size");
    m_writer->Int(static_cast<oxa_int32>(size));
    m_writer->Key("Data");
    m_writer->DataChunks(hex.data(), hex.size());
    m_writer->EndObject();
    buffer->Unlock();
}

void OxaDumper::WriteImage(const DumpArgEntry& entry) {
    OxaImage* image = PointerOf<OxaImage>(entry.value);
    void* data = nullptr;
    // Locking comes before BeginObject, so an image that cannot be locked is left out whole and no
    // half-written object remains.
    if (image->Lock(OxaLock::Read, &data, image->GetPitch()) != OxaResult::Ok) return;
    const oxa_int32 width = image->GetWidth();
    const oxa_int32 height = image->GetHeight();
    const oxa_int32 pitch = image->GetPitch();
    // Pixels are written as Base64, unlike buffers, which are written as hex.
    const std::string text = JsonWriter::Base64(static_cast<const oxa_uint8*>(data), static_cast<qor_size>(pitch),
                                                static_cast<qor_size>(width), static_cast<qor_size>(height));
    m_writer->BeginObject();
    m_writer->Key("Type");
    m_writer->String(TypeName(kDumpImage));
    m_writer->Key("Width");
    m_writer->Int(width);
    m_writer->Key("Height");
    m_writer->Int(height);
    m_writer->Key("Pixel size");
    m_writer->Int(image->GetPixelSize());
    m_writer->Key("Pitch");
    m_writer->Int(pitch);
    m_writer->Key("Data");
    m_writer->DataChunks(text.data(), text.size());
    m_writer->EndObject();
    image->Unlock();
}

}  // namespace oxa
