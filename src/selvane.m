%SELVANE Structured Gaussian elimination on complex Cauchy-like matrices.
%   [x, y, G, B, flag] = selvane(mode, n1, n2, x, y, G, B, pivot [, n3])
%
%   The matrix is never formed.  It is given by node vectors x, y and
%   generator matrices G, B (r = size(G, 2) columns):
%
%       C(i,j) = (G(i,1:r) * B(j,1:r)') / (x(i) - y(j))
%
%   selvane eliminates a leading block of such a matrix by updating the
%   generators, and returns new x, y, G, B whose trailing rows generate the
%   Schur complement of that block.  The inputs are not changed; all results
%   are in the outputs.  x, y, G and B must be full complex double arrays;
%   B needs at least as many columns as G.
%
%   mode = 1: the matrix has n1+n2 rows and n1+n3 columns, and its leading
%   n1-by-n1 block is -I (never evaluated; its nodes and generators must
%   agree with it).  The block is eliminated without pivoting:
%   x(n1+1:n1+n2), y(n1+1:n1+n3), G(n1+1:n1+n2,:) and B(n1+1:n1+n3,:)
%   generate C22 + C21*C12.  Needs numel(x) and rows of G >= n1+n2,
%   numel(y) and rows of B >= n1+n3.  pivot is read but not used.
%
%   mode = 0: the working matrix has n1+2*n2 rows (top n1, middle n2,
%   bottom n2) and 2*n1+n2 columns (left n1, centre n2, right n1):
%
%                 left   centre               right
%       top       I      generators           0
%       middle    gen.   gen., zero diagonal  gen.
%       bottom    0      0 | 1 | generators   gen.
%
%   (bottom row j: zeros left of centre column j, 1 in it, generator entries
%   right of it).  Its leading (n1+n2)-by-(n1+n2) block is eliminated, with
%   row interchanges when pivot is nonzero (a middle row replaces the unit
%   pivot, or the current middle row, when its |real|+|imag| is strictly
%   larger; bottom rows never move).  x(n1+n2+1:n1+2*n2), y(n1+n2+1:2*n1+n2),
%   G(n1+n2+1:n1+2*n2,:) and B(n1+n2+1:2*n1+n2,:) then generate the n2-by-n1
%   Schur complement.  Needs numel(x) and rows of G >= n1+2*n2, numel(y)
%   and rows of B >= 2*n1+n2.
%
%   Outputs: the updated copies of x, y, G and B, and flag, a real double:
%   0 after a complete elimination (always 0 in mode 1); 1 when, in mode 0,
%   a pivot of the centre columns fell below eps times the largest such
%   pivot so far -- the outputs then hold the elimination up to that step.
%   Exactly five outputs must be requested.
%
%   Scalars (mode, n1, n2, pivot, n3) are numeric or logical; the real part
%   of the first element is rounded to the nearest integer (halfway away
%   from zero).  n3 is needed, and read, only in mode 1.
%
%   Errors: "Wrong number of input arguments" (fewer than eight inputs, or
%   mode 1 without n3), "Wrong number of output arguments" (not five),
%   "Wrong type of input arguments" (x, y, G or B not complex), "First
%   arguments is wrong" (mode neither 0 nor 1), "Null denominator" (an entry
%   needed with x(i) == y(j)), and messages naming an argument that is
%   negative, not finite, of the wrong class, sparse or too small.
%
%   Example (mode 1, the leading 2-by-2 block is -I):
%       n1 = 2; n2 = 3; n3 = 2; r = 2;
%       t = exp(2i*pi*(0:n1+n2+n3-1)'/(n1+n2+n3));
%       x = t(1:n1+n2); y = [t(1:n1); t(n1+n2+1:end)];
%       G = complex(randn(n1+n2, r), randn(n1+n2, r)); G(1:n1,2) = 0;
%       B = complex(randn(n1+n3, r), randn(n1+n3, r)); B(1:n1,1) = 0;
%       [x1, y1, G1, B1, flag] = selvane(1, n1, n2, x, y, G, B, 0, n3);
%       S = (G1(n1+1:end,:) * B1(n1+1:end,:)') ./ (x1(n1+1:end) - y1(n1+1:end).');
%
%   See also LU, MLDIVIDE.
