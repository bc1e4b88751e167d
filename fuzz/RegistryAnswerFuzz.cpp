// What the backup host registry answers a device: the fetch result, a fault, the host it names.
#include <string_view>

#include "net/registry/RegistrySoap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        if (const auto result = Ruckmoor::RegistrySoap::ReadFetchResult(body))
            (void)Ruckmoor::RegistrySoap::ReadBackupHost(*result);
    } catch (const Ruckmoor::RegistrySoap::AnswerError&) {
    }
    (void)Ruckmoor::RegistrySoap::ReadFaultString(body);
    (void)Ruckmoor::RegistrySoap::ReadBackupHost(body);
    return 0;
}
