use work.cp.all;

package cq is
  constant k : small := 3;
end cq;
