#pragma once

class Wire;

// Where wires become display lists: the view's OpenGL side. The wire system
// computes geometry; this interface owns the GL work.
class WireRenderer
{
public:
    virtual ~WireRenderer() = default;
    // Makes the GL context current / releases it around a batch of compiles.
    virtual void begin() = 0;
    virtual void end() = 0;
    // Compiles the wire's two layouts into its normal or highlighted lists
    // (context current).
    virtual void compile(Wire& wire, bool highlighted) = 0;
    // Gives the wire's lists back.
    virtual void release(Wire& wire) = 0;
    // Something drawn changed without a compile (a wire shown or hidden).
    virtual void changed() {}
};
