#pragma once
// The byte forms every message of the networking layer is built from. All numbers are
// little-endian and fixed width:
//   integers        their own width (int8 .. uint64), two's complement
//   float           4 bytes, IEEE 754 binary32
//   bool            1 byte, 0 or 1 (anything else is malformed)
//   Vec3            3 floats (x, y, z), 12 bytes
//   Quat            4 floats (x, y, z, w), 16 bytes
//   varint          an unsigned integer in LEB128: 7 bits a byte, lowest first, the high bit
//                   set on every byte but the last; 1 to 10 bytes, the shortest form only
//                   (a field marked `Varint(id)` in a Visit)
//   byte array      uint32 element count, then the bytes
//   optional<T>     1 byte presence flag (0 or 1), then T when present
//   record          a type declaring `using WireRecord = void;` and
//                   `template <class Io> void Visit(Io& io) { io(a, b, c); }` is its fields in
//                   that order (a record of fixed-width fields has a fixed width)
// Readers never read past the end: a short or malformed input leaves the reader failed.
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Transform.h"

namespace Engine {

using Bytes = std::vector<uint8_t>;

class WireWriter {
public:
    explicit WireWriter(Bytes& out) : out_(out) {}
    void Raw(const void* data, size_t size) {
        if (size == 0) return;
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    template <class T>
    void Le(T value) {
        static_assert(std::is_integral_v<T>);
        using U = std::make_unsigned_t<T>;
        U u = static_cast<U>(value);
        for (size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    size_t size() const { return out_.size(); }
    Bytes& bytes() { return out_; }

private:
    Bytes& out_;
};

class WireReader {
public:
    explicit WireReader(std::span<const uint8_t> in) : in_(in) {}
    bool Raw(void* data, size_t size) {
        if (!Need(size)) return false;
        if (size == 0) return true;
        std::memcpy(data, in_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    template <class T>
    bool Le(T& value) {
        static_assert(std::is_integral_v<T>);
        using U = std::make_unsigned_t<T>;
        if (!Need(sizeof(T))) return false;
        U u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(in_[pos_ + i]) << (8 * i));
        pos_ += sizeof(T);
        value = static_cast<T>(u);
        return true;
    }
    /// Marks the input malformed (a value out of range); every later read fails too.
    bool Fail() {
        failed_ = true;
        return false;
    }
    bool ok() const { return !failed_; }
    size_t remaining() const { return failed_ ? 0 : in_.size() - pos_; }
    bool atEnd() const { return ok() && pos_ == in_.size(); }
    std::span<const uint8_t> Rest() const { return failed_ ? std::span<const uint8_t>{} : in_.subspan(pos_); }
    bool Skip(size_t n) {
        if (!Need(n)) return false;
        pos_ += n;
        return true;
    }

private:
    bool Need(size_t n) {
        if (failed_ || in_.size() - pos_ < n) return Fail();
        return true;
    }
    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    bool failed_ = false;
};

/// Byte form of one type; specialise it (in namespace Engine) or give the type a Visit.
template <class T, class Enable = void>
struct WireCodec;

template <class T>
void WireWrite(WireWriter& w, const T& value) {
    WireCodec<T>::Write(w, value);
}
template <class T>
bool WireRead(WireReader& r, T& value) {
    return WireCodec<T>::Read(r, value) && r.ok();
}

template <class T>
struct WireCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Write(WireWriter& w, T v) { w.Le(v); }
    static bool Read(WireReader& r, T& v) { return r.Le(v); }
};

template <>
struct WireCodec<bool> {
    static void Write(WireWriter& w, bool v) { w.Le<uint8_t>(v ? 1 : 0); }
    static bool Read(WireReader& r, bool& v) {
        uint8_t b = 0;
        if (!r.Le(b)) return false;
        if (b > 1) return r.Fail();
        v = b == 1;
        return true;
    }
};

template <>
struct WireCodec<float> {
    static void Write(WireWriter& w, float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        w.Le(u);
    }
    static bool Read(WireReader& r, float& v) {
        uint32_t u = 0;
        if (!r.Le(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
};

template <>
struct WireCodec<Vec3> {
    static void Write(WireWriter& w, const Vec3& v) {
        WireWrite(w, v.x), WireWrite(w, v.y), WireWrite(w, v.z);
    }
    static bool Read(WireReader& r, Vec3& v) { return WireRead(r, v.x) && WireRead(r, v.y) && WireRead(r, v.z); }
};

template <>
struct WireCodec<Quat> {
    static void Write(WireWriter& w, const Quat& q) {
        WireWrite(w, q.x), WireWrite(w, q.y), WireWrite(w, q.z), WireWrite(w, q.w);
    }
    static bool Read(WireReader& r, Quat& q) {
        return WireRead(r, q.x) && WireRead(r, q.y) && WireRead(r, q.z) && WireRead(r, q.w);
    }
};

template <>
struct WireCodec<Bytes> {
    static void Write(WireWriter& w, const Bytes& v) {
        w.Le(static_cast<uint32_t>(v.size()));
        w.Raw(v.data(), v.size());
    }
    static bool Read(WireReader& r, Bytes& v) {
        uint32_t n = 0;
        if (!r.Le(n)) return false;
        if (n > r.remaining()) return r.Fail();  // never allocate more than the message holds
        v.resize(n);
        return r.Raw(v.data(), n);
    }
};

/// Text as a uint32 byte count, then the bytes.
template <>
struct WireCodec<std::string> {
    static void Write(WireWriter& w, const std::string& v) {
        w.Le(static_cast<uint32_t>(v.size()));
        w.Raw(v.data(), v.size());
    }
    static bool Read(WireReader& r, std::string& v) {
        uint32_t n = 0;
        if (!r.Le(n)) return false;
        if (n > r.remaining()) return r.Fail();
        v.resize(n);
        return r.Raw(v.data(), n);
    }
};

/// The rest of a message, unframed (the last field of a message whose length the frame gives).
struct RestBytes {
    Bytes bytes;
};
template <>
struct WireCodec<RestBytes> {
    static void Write(WireWriter& w, const RestBytes& v) { w.Raw(v.bytes.data(), v.bytes.size()); }
    static bool Read(WireReader& r, RestBytes& v) {
        const auto rest = r.Rest();
        v.bytes.assign(rest.begin(), rest.end());
        return r.Skip(rest.size());
    }
};

template <class T>
struct WireCodec<std::optional<T>> {
    static void Write(WireWriter& w, const std::optional<T>& v) {
        WireWrite(w, v.has_value());
        if (v) WireWrite(w, *v);
    }
    static bool Read(WireReader& r, std::optional<T>& v) {
        bool present = false;
        if (!WireRead(r, present)) return false;
        if (!present) {
            v.reset();
            return true;
        }
        T value{};
        if (!WireRead(r, value)) return false;
        v = std::move(value);
        return true;
    }
};

/// An unsigned integer field that travels as a varint: `io(Varint(id), ...)` in a Visit.
template <class T>
struct VarintField {
    static_assert(std::is_unsigned_v<std::remove_const_t<T>>);
    T& value;
};
template <class T>
VarintField<T> Varint(T& value) {
    return {value};
}

inline void WriteVarint(WireWriter& w, uint64_t value) {
    do {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value) byte |= 0x80;
        w.Le(byte);
    } while (value);
}

inline size_t VarintSize(uint64_t value) {
    size_t n = 1;
    while (value >>= 7) ++n;
    return n;
}

/// Refuses a form longer than 10 bytes, one beyond 64 bits and one with needless zero bytes.
inline bool ReadVarint(WireReader& r, uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        uint8_t byte = 0;
        if (!r.Le(byte)) return false;
        if (shift == 63 && byte > 1) return r.Fail();
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return (byte != 0 || shift == 0) ? true : r.Fail();
    }
    return r.Fail();
}

template <class T>
struct WireCodec<VarintField<T>> {
    static void Write(WireWriter& w, const VarintField<T>& v) { WriteVarint(w, v.value); }
    static bool Read(WireReader& r, const VarintField<T>& v) {
        uint64_t value = 0;
        if (!ReadVarint(r, value)) return false;
        if (value > std::numeric_limits<T>::max()) return r.Fail();
        v.value = static_cast<T>(value);
        return true;
    }
};

namespace detail {
struct VisitWriter {
    WireWriter& w;
    template <class... F>
    void operator()(const F&... fields) {
        (WireWrite(w, fields), ...);
    }
};
struct VisitReader {
    WireReader& r;
    bool ok = true;
    template <class... F>
    void operator()(F&&... fields) {  // fields, or markers such as Varint(id) that refer to one
        ok = (WireRead(r, fields) && ...);
    }
};
}  // namespace detail

template <class T>
struct WireCodec<T, std::void_t<typename T::WireRecord>> {
    static void Write(WireWriter& w, const T& v) {
        detail::VisitWriter io{w};
        const_cast<T&>(v).Visit(io);  // Visit only reads fields when writing
    }
    static bool Read(WireReader& r, T& v) {
        detail::VisitReader io{r};
        v.Visit(io);
        return io.ok;
    }
};

/// Encodes values in order into fresh bytes.
template <class... T>
Bytes WireEncode(const T&... values) {
    Bytes out;
    WireWriter w(out);
    (WireWrite(w, values), ...);
    return out;
}

}  // namespace Engine
