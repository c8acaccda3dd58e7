/*
 * Streams JSON to a file while a stack of states tracks which containers are open and whether a
 * value is due. Key pushes a value level that the next value pops or a container turns into its
 * own level; in an array, each element pushes that level itself. A call that does not fit the
 * current state, such as a value in an object without a key, writes nothing. Once the root value
 * ends, the depth is 0 and further calls are ignored.
 */
#include "oxa/dump/json_writer.h"

#include <algorithm>

// A null file only silences Write; the states still advance, so callers need no separate path.
JsonWriter::JsonWriter(const char* path) : m_file(std::fopen(path, "w")) {
    m_states[0] = Closed;
    m_states[1] = ValueExpected;
}

JsonWriter::~JsonWriter() {
    if (m_file) std::fclose(m_file);
}

void JsonWriter::Write(const char* text, oxa::qor_size n) {
    if (m_file) std::fwrite(text, 1, n, m_file);
}

void JsonWriter::Write(const char* text) { Write(text, std::char_traits<char>::length(text)); }

void JsonWriter::Flush() {
    if (m_file) std::fflush(m_file);
}

// The root level is not indented: depth 1 gives no blanks, depth 2 gives four.
void JsonWriter::Indent() {
    Write("\n");
    for (oxa::oxa_uint32 i = 1; i < m_depth; ++i) Write("    ");
}

void JsonWriter::EnterLevel() {
    if (m_depth + 1 < kMaxDepth) m_states[++m_depth] = ValueExpected;
}

// EnterLevel comes before Indent because the new depth sets the indentation. Outside an array this
// does nothing, since Key has already written the comma and line break.
void JsonWriter::PrepareElement() {
    if (m_states[m_depth] != InArray) return;
    EnterLevel();
    if (!m_first) Write(",");
    Indent();
}

bool JsonWriter::BeginValue() {
    PrepareElement();
    if (m_states[m_depth] != ValueExpected || m_depth == 0) return false;
    --m_depth;
    m_first = false;
    return true;
}

void JsonWriter::WriteEscaped(const char* text) {
    Write("\"");
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        switch (c) {
            case '\b': Write("\\b"); break;
            case '\t': Write("\\t"); break;
            case '\n': Write("\\n"); break;
            case '\f': Write("\\f"); break;
            case '\r': Write("\\r"); break;
            case '"': Write("\\\""); break;
            case '/': Write("\\/"); break;
            case '\\': Write("\\\\"); break;
            default:
                // Other control characters and bytes from 0x80 up are dropped, which keeps the
                // output ASCII.
                if (c >= 0x20 && c < 0x80) Write(p, 1);
        }
    }
    Write("\"");
}

void JsonWriter::Key(const char* name) {
    if (m_states[m_depth] != InObject) return;
    EnterLevel();
    if (!m_first) Write(",");
    Indent();
    WriteEscaped(name);
    Write(":");
}

void JsonWriter::Int(oxa::oxa_int32 value) {
    if (!BeginValue()) return;
    char text[16];
    Write(text, static_cast<oxa::qor_size>(std::snprintf(text, sizeof(text), "%d", value)));
}

void JsonWriter::Double(double value) {
    if (!BeginValue()) return;
    // 17 significant digits let a double be read back exactly; the longest finite result, 24
    // characters, fits.
    char text[32];
    Write(text, static_cast<oxa::qor_size>(std::snprintf(text, sizeof(text), "%.17g", value)));
}

void JsonWriter::String(const char* text) {
    if (BeginValue()) WriteEscaped(text);
}

void JsonWriter::RawString(const char* bytes, oxa::qor_size n) {
    if (!BeginValue()) return;
    Write("\"");
    Write(bytes, n);
    Write("\"");
}

void JsonWriter::Begin(State state, const char* bracket) {
    PrepareElement();
    if (m_states[m_depth] != ValueExpected) return;
    // The value level becomes the container's level instead of being popped, so the matching End
    // call removes both at once.
    m_states[m_depth] = state;
    m_first = true;
    Write(bracket);
}

void JsonWriter::BeginObject() { Begin(InObject, "{"); }
void JsonWriter::BeginArray() { Begin(InArray, "["); }

void JsonWriter::EndObject() {
    if (m_states[m_depth] != InObject || m_depth == 0) return;
    m_first = false;
    Indent();
    --m_depth;
    Write("}");
}

void JsonWriter::EndArray() {
    if (m_states[m_depth] != InArray || m_depth == 0) return;
    Indent();
    --m_depth;
    // The parent now has an element, so its next one needs a comma; this lets one flag serve all
    // depths.
    m_first = false;
    Write("]");
}

bool JsonWriter::InArrayOfObject() const {
    return m_depth >= 2 && m_states[m_depth] == InArray && m_states[m_depth - 1] == InObject;
}

void JsonWriter::DataChunks(const char* text, oxa::qor_size n) {
    constexpr oxa::qor_size kChunk = 1024;
    BeginArray();
    // For n = 2500 the strings hold 1024, 1024 and 452 characters; n = 0 leaves an empty array.
    for (oxa::qor_size at = 0; at < n; at += kChunk) RawString(text + at, std::min(kChunk, n - at));
    EndArray();
}

std::string JsonWriter::Base64(const oxa::oxa_uint8* data, oxa::qor_size pitch, oxa::qor_size bytesPerRow,
                               oxa::qor_size rows) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    oxa::oxa_uint32 group = 0;
    int held = 0;
    auto flush = [&] {
        // A short last group is filled with zero bits and still gives four characters: the single
        // byte 0xFF becomes "/wAA". A reader needs the byte count to drop the surplus.
        group <<= 8 * (3 - held);
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 63];
        group = 0;
        held = 0;
    };
    for (oxa::qor_size row = 0; row < rows; ++row) {
        const oxa::oxa_uint8* line = data + row * pitch;
        for (oxa::qor_size i = 0; i < bytesPerRow; ++i) {
            // The group carries over from row to row, so the rows are encoded as one packed run
            // without the pitch gap.
            group = (group << 8) | line[i];
            if (++held == 3) flush();
        }
    }
    if (held != 0) flush();
    return out;
}
