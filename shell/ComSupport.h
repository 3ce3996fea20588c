// Counted references to runtime objects, and the base of the plug-in's own
// reference-counted objects that the runtime calls.
#pragma once

#include <unknwn.h>
#include <windows.h>

#include <utility>

namespace quillon {

// One counted reference, released when the holder goes.
template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    // Takes a reference of its own to `object` (which may be null).
    explicit ComRef(Interface* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    ComRef(const ComRef& other) : ComRef(other.object_) {}
    ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComRef() { Reset(); }

    // Takes over a reference the caller already owns.
    static ComRef Adopt(Interface* object) {
        ComRef ref;
        ref.object_ = object;
        return ref;
    }

    Interface* Get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    void Reset() {
        if (object_) std::exchange(object_, nullptr)->Release();
    }
    // For an out parameter that hands over a reference: releases what is
    // held first.
    Interface** Receive() {
        Reset();
        return &object_;
    }

    // The object's `Other` interface, or nothing when it does not offer it.
    template <typename Other>
    ComRef<Other> Query(const IID& iid) const {
        void* other = nullptr;
        if (!object_ || FAILED(object_->QueryInterface(iid, &other)) || !other) return ComRef<Other>();
        return ComRef<Other>::Adopt(static_cast<Other*>(other));
    }

private:
    Interface* object_ = nullptr;
};

// A reference-counted object of the plug-in's own that offers `Interface`
// (identified by `kInterfaceId`) and IUnknown, nothing else. Created with one
// reference held by its creator; deleted with its last reference.
template <typename Interface, const IID& kInterfaceId>
class ComObject : public Interface {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kInterfaceId)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    virtual ~ComObject() = default;

private:
    LONG references_ = 1;
};

// A new object of type T holding the one reference of its creation.
template <typename T, typename... Arguments>
ComRef<T> MakeComObject(Arguments&&... arguments) {
    return ComRef<T>::Adopt(new T(std::forward<Arguments>(arguments)...));
}

}  // namespace quillon
