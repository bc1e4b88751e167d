/*
 * Encodes and decodes the discovery datagrams. Both directions of a response run through
 * DiscoveryResponseData::Visit, with a writer or a reader as its argument, so the field order is
 * defined once. Encoding throws on bad values, while decoding reports a DatagramFault: the header
 * is checked first, then the body, then that no bytes are left.
 */
#include "net/lan/DiscoveryDatagram.h"

#include <stdexcept>

#include "engine/io/Utf16.h"

namespace Ruckmoor {

namespace {

// Offers the same Text and Port calls as DatagramReader, since Visit is instantiated with both; a
// new kind of field needs a method in each.
class DatagramWriter {
public:
    explicit DatagramWriter(Engine::WireWriter& w) : w_(w) {}
    void Text(const std::string& text) {
        const auto units = Engine::Utf8ToUtf16(text);
        if (!units) throw std::invalid_argument("a discovery text must be UTF-8");
        // The limit counts UTF-16 units, not UTF-8 bytes, to match the reader; a character outside
        // the basic plane counts as two.
        if (units->size() > kMaxTextUnits) throw std::invalid_argument("a discovery text is too long: " + text);
        w_.Le(static_cast<uint32_t>(units->size()));
        for (const char16_t unit : *units) w_.Le(static_cast<uint16_t>(unit));
    }
    void Port(uint16_t port) {
        if (port == 0) throw std::invalid_argument("a discovery response must name a port");
        w_.Le(port);
    }

private:
    Engine::WireWriter& w_;
};

// Reads fields in order and keeps the first fault; after one, nothing more is read.
class DatagramReader {
public:
    explicit DatagramReader(Engine::WireReader& r) : r_(r) {}
    void Text(std::string& out) {
        // Visit calls each field in turn and cannot stop early, so every field method returns at
        // once after a fault, which keeps the first one.
        if (fault_ != DatagramFault::None) return;
        uint32_t count = 0;
        if (!r_.Le(count)) return Fail(DatagramFault::ReadPastEnd);
        if (count > kMaxTextUnits) return Fail(DatagramFault::TextTooLong);
        // Checked before the string is allocated, and it guarantees that the unchecked reads in
        // the loop succeed. Dividing avoids overflow in doubling count: 5 bytes left hold 2 whole
        // units, so a count of 3 is refused.
        if (r_.remaining() / 2 < count) return Fail(DatagramFault::ReadPastEnd);
        std::u16string units(count, u'\0');
        for (char16_t& unit : units) {
            uint16_t raw = 0;
            r_.Le(raw);
            unit = static_cast<char16_t>(raw);
        }
        auto text = Engine::Utf16ToUtf8(units);
        if (!text) return Fail(DatagramFault::InvalidText);
        out = std::move(*text);
    }
    void Port(uint16_t& port) {
        if (fault_ != DatagramFault::None) return;
        if (!r_.Le(port)) return Fail(DatagramFault::ReadPastEnd);
        if (port == 0) Fail(DatagramFault::PortZero);
    }
    DatagramFault Finish() {
        // Leftover bytes count only if nothing failed earlier, since a read that stopped early
        // leaves bytes behind anyway.
        if (fault_ == DatagramFault::None && !r_.atEnd()) fault_ = DatagramFault::TrailingBytes;
        return fault_;
    }

private:
    void Fail(DatagramFault fault) { fault_ = fault; }
    Engine::WireReader& r_;
    DatagramFault fault_ = DatagramFault::None;
};

}  // namespace

const char* DescribeFault(DatagramFault fault) {
    switch (fault) {
        case DatagramFault::None: return "no fault";
        case DatagramFault::OtherApplication: return "another application's datagram";
        case DatagramFault::WrongType: return "a message of the other type";
        case DatagramFault::UnknownType: return "an unknown message type";
        case DatagramFault::ReadPastEnd: return "Reading past the end of the buffer";
        case DatagramFault::TrailingBytes: return "bytes left over after the message";
        // The number is written out here, so it has to change together with kMaxTextUnits.
        case DatagramFault::TextTooLong: return "a text longer than 64 code units";
        case DatagramFault::InvalidText: return "a text that is not well-formed UTF-16";
        case DatagramFault::PortZero: return "port 0";
    }
    return "an unknown fault";
}

bool IsQuietFault(DatagramFault fault) {
    return fault == DatagramFault::OtherApplication || fault == DatagramFault::WrongType;
}

void WriteHeader(Engine::WireWriter& writer, int64_t applicationId, MessageType type) {
    writer.Le(applicationId);
    writer.Le(static_cast<uint8_t>(type));
}

// The id is compared before the type is read, so a foreign datagram of just 8 bytes is
// OtherApplication; under 8 bytes it is ReadPastEnd, whoever sent it.
DatagramFault ReadAndCheckHeader(Engine::WireReader& reader, int64_t applicationId, MessageType expected) {
    int64_t id = 0;
    if (!reader.Le(id)) return DatagramFault::ReadPastEnd;
    if (id != applicationId) return DatagramFault::OtherApplication;
    uint8_t type = 0;
    if (!reader.Le(type)) return DatagramFault::ReadPastEnd;
    // Relies on Response being the highest MessageType; a type added after it would be reported as
    // unknown until this bound is raised.
    if (type > static_cast<uint8_t>(MessageType::Response)) return DatagramFault::UnknownType;
    return type == static_cast<uint8_t>(expected) ? DatagramFault::None : DatagramFault::WrongType;
}

Engine::Bytes EncodeBroadcast(int64_t applicationId) {
    Engine::Bytes out;
    Engine::WireWriter w(out);
    WriteHeader(w, applicationId, MessageType::BroadCast);
    return out;
}

Engine::Bytes EncodeResponse(int64_t applicationId, const DiscoveryResponseData& response) {
    Engine::Bytes out;
    Engine::WireWriter w(out);
    WriteHeader(w, applicationId, MessageType::Response);
    DatagramWriter io(w);
    // The cast is needed because Visit is non-const for the reader's sake; DatagramWriter takes
    // its text by const reference and its port by value.
    const_cast<DiscoveryResponseData&>(response).Visit(io);  // Visit only reads fields when writing
    return out;
}

DatagramFault DecodeBroadcast(std::span<const uint8_t> datagram, int64_t applicationId) {
    Engine::WireReader r(datagram);
    const DatagramFault header = ReadAndCheckHeader(r, applicationId, MessageType::BroadCast);
    if (header != DatagramFault::None) return header;
    return r.atEnd() ? DatagramFault::None : DatagramFault::TrailingBytes;
}

DatagramFault DecodeResponse(std::span<const uint8_t> datagram, int64_t applicationId, DiscoveryResponseData& response) {
    Engine::WireReader r(datagram);
    const DatagramFault header = ReadAndCheckHeader(r, applicationId, MessageType::Response);
    if (header != DatagramFault::None) return header;
    // Decoded into a local first, because a fault in a later field can leave earlier ones already
    // filled; the caller's object is assigned only after Finish reports none.
    DiscoveryResponseData read;
    DatagramReader io(r);
    read.Visit(io);
    const DatagramFault fault = io.Finish();
    if (fault == DatagramFault::None) response = std::move(read);
    return fault;
}

}  // namespace Ruckmoor
