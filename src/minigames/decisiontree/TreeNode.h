#pragma once

#include "engine/core/Log.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

// A node of an ordered tree of values. Parents own their children; a child reaches its parent
// through a weak link, so holding any node of a tree keeps its subtree, and holding the root keeps
// the whole tree. Nodes live in shared pointers: make them with Create.
template <class T>
class TreeNode : public std::enable_shared_from_this<TreeNode<T>> {
    struct Key {};

public:
    using Ptr = std::shared_ptr<TreeNode>;

    TreeNode(Key, T value) : _value(std::move(value)) {}
    static Ptr Create(T value) { return std::make_shared<TreeNode>(Key{}, std::move(value)); }

    // The i-th child; null past the end.
    Ptr operator[](std::size_t i) const { return i < _children.size() ? _children[i] : nullptr; }
    const T& Value() const { return _value; }
    T& Value() { return _value; }
    Ptr Parent() const { return _parent.lock(); }
    void Parent(const Ptr& parent) { _parent = parent; }
    const std::vector<Ptr>& Children() const { return _children; }

    Ptr AddChild(T value) { return AddChild(Create(std::move(value))); }

    // Appends the node and makes this its parent. A node listed under another parent moves here
    // (a node in two child lists would be visited twice); this node itself or one of its ancestors
    // is refused, since the tree would then contain itself.
    Ptr AddChild(Ptr node) {
        if (!node) return nullptr;
        for (TreeNode* a = this; a; a = a->_parent.lock().get()) {
            if (a == node.get()) {
                engine::Log::Error("TreeNode: a node cannot become a child of itself or of its descendants");
                return nullptr;
            }
        }
        if (Ptr old = node->Parent(); old && old.get() != this) old->RemoveChild(node);
        if (std::find(_children.begin(), _children.end(), node) != _children.end()) RemoveChild(node);
        node->_parent = this->weak_from_this();
        _children.push_back(node);
        return node;
    }

    std::vector<Ptr> AddChildren(const std::vector<T>& values) {
        std::vector<Ptr> added;
        added.reserve(values.size());
        for (const T& v : values)
            added.push_back(AddChild(v));
        return added;
    }

    std::vector<Ptr> AddChildren(const std::vector<Ptr>& nodes) {
        std::vector<Ptr> added;
        added.reserve(nodes.size());
        for (const Ptr& n : nodes)
            added.push_back(AddChild(n));
        return added;
    }

    // True when the node was a child. The removed node keeps its parent link.
    bool RemoveChild(const Ptr& node) {
        auto it = std::find(_children.begin(), _children.end(), node);
        if (it == _children.end()) return false;
        _children.erase(it);
        return true;
    }

    // Depth first, this node's value before its children's, children in order.
    template <class F>
    void Traverse(F&& action) const {
        action(_value);
        for (const Ptr& c : _children)
            c->Traverse(action);
    }

    // The values in traversal order, each distinct value once (its first appearance).
    std::vector<T> Flatten() const {
        std::vector<T> out;
        Traverse([&out](const T& v) {
            if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
        });
        return out;
    }

private:
    T _value;
    std::vector<Ptr> _children;
    std::weak_ptr<TreeNode> _parent;
};

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
