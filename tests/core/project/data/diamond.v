// top uses a and b; both use leaf; b also uses a (longest path: leaf at 3).
module leaf(input x, output y);
    assign y = ~x;
endmodule

module a(input x, output y);
    leaf u_leaf(.x(x), .y(y));
endmodule

module b(input x, output y);
    wire t;
    a u_a(.x(x), .y(t));
    leaf u_leaf(.x(t), .y(y));
endmodule

module top(input x, output y, output z);
    a u_a(.x(x), .y(y));
    b #() u_b(.x(x), .y(z));
endmodule

module unused(input x, output y);
    assign y = x;
endmodule
