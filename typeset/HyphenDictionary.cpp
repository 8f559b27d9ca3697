#include "typeset/HyphenDictionary.h"

namespace typeset {

SharedHyphenDictionary load_hyphen_dictionary(const std::string& path) {
    HyphenDict* dictionary = hnj_hyphen_load(path.c_str());
    if (dictionary == nullptr) return {};  // never hand hnj_hyphen_free a null
    return SharedHyphenDictionary(dictionary, hnj_hyphen_free);
}

}  // namespace typeset
