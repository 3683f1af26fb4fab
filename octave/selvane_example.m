% selvane_example.m -- selvane on Cauchy-like matrices of a few hundred rows,
% beside the same Schur complements computed densely in Octave.
%
% Run from the top of the repository after building selvane.mex:
%   octave-cli --no-gui --norc --eval "addpath('src'); addpath('octave'); addpath('build'); selvane_example"
% (scripts/example does exactly that.)

rand ('seed', 2024); randn ('seed', 2024);

function t = best_time (f, repeats)
  % The shortest of a few runs of f, in seconds.
  t = Inf;
  for k = 1:repeats
    tic; f (); t = min (t, toc);
  end
end

function run_selvane (varargin)
  [x, y, G, B, flag] = selvane (varargin{:});
end

function e = relerr (a, b)
  e = norm (a - b, 'fro') / norm (b, 'fro');
end

function [S, D] = dense_route_mode0 (p)
  % Forms the working matrix from the generators and takes the Schur
  % complement of its leading block with LAPACK's LU (partial pivoting).
  M = dense_mode0 (p);
  nl = p.n1 + p.n2;
  lead = 1:nl; bot = nl+1:nl+p.n2; right = nl+1:nl+p.n1;
  S = M(bot, right) - M(bot, lead) * (M(lead, lead) \ M(lead, right));
  D = M;
end

function S = dense_route_mode1 (p)
  % Forms C21, C12 and C22 from the generators and adds C21*C12 to C22.
  n1 = p.n1;
  C = cauchy_like (p.x, p.y, p.G, p.B);
  S = C(n1+1:end, n1+1:end) + C(n1+1:end, 1:n1) * C(1:n1, n1+1:end);
end

%% Mode 0, with row interchanges
n1 = 150; n2 = 150; r = 6;
p = draw_mode0 (n1, n2, r);
nl = n1 + n2; bot = nl+1:nl+n2; right = nl+1:nl+n1;
printf ('Mode 0 with pivoting: working matrix of %d rows and %d columns (n1 = %d, n2 = %d, %d generator columns).\n', ...
        n1 + 2*n2, 2*n1 + n2, n1, n2, r);
printf ('Its leading %d x %d block is eliminated; the Schur complement left is %d x %d.\n', nl, nl, n2, n1);

[x, y, G, B, flag] = selvane (0, n1, n2, p.x, p.y, p.G, p.B, 1);
R = cauchy_like (x(bot), y(right), G(bot, :), B(right, :));
[S_lu, M] = dense_route_mode0 (p);
[S_ge, perm, swaps] = dense_eliminate (M, n1, n2, 1);
printf ('  flag = %g; row interchanges (dense elimination): %d in the left columns, %d in the centre columns\n', ...
        flag, swaps);
printf ('  rows of x left in the same order as by the dense elimination: %s\n', ...
        {'no', 'yes'}{1 + isequal (x(1:nl), p.x(perm))});
printf ('  relative difference (Frobenius norm) between the Schur complement from selvane''s generators\n');
printf ('    and dense Gaussian elimination with the same row interchanges: %.2e\n', relerr (R, S_ge));
printf ('    and the dense LU route M22 - M21*(M11\\M12):                    %.2e\n', relerr (R, S_lu));
printf ('  (the two dense routes differ from each other by %.2e, which shows what accuracy the\n', relerr (S_ge, S_lu));
printf ('   conditioning of the leading block allows)\n');
printf ('  condition number of the leading block: %.1e\n', cond (M(1:nl, 1:nl)));
t_sel = best_time (@() run_selvane (0, n1, n2, p.x, p.y, p.G, p.B, 1), 5);
t_lu = best_time (@() dense_route_mode0 (p), 3);
t_ge = best_time (@() dense_eliminate (M, n1, n2, 1), 1);
printf ('  time: selvane %.4f s; dense LU route (forming M and solving) %.4f s = %.1f x selvane;\n', ...
        t_sel, t_lu, t_lu / t_sel);
printf ('        dense elimination in Octave code %.4f s = %.1f x selvane\n\n', t_ge, t_ge / t_sel);

%% Mode 1
n1 = 200; n2 = 300; n3 = 250; r = 4;
q = draw_mode1 (n1, n2, n3, r);
printf ('Mode 1: matrix of %d rows and %d columns (n1 = %d, n2 = %d, n3 = %d, %d generator columns)\n', ...
        n1 + n2, n1 + n3, n1, n2, n3, r);
printf ('with leading block -I; the result is C22 + C21*C12, %d x %d.\n', n2, n3);
[x, y, G, B, flag] = selvane (1, n1, n2, q.x, q.y, q.G, q.B, 0, n3);
R = cauchy_like (x(n1+1:end), y(n1+1:end), G(n1+1:end, :), B(n1+1:end, :));
S = dense_route_mode1 (q);
printf ('  flag = %g\n', flag);
printf ('  relative difference between the result from selvane''s generators and the dense C22 + C21*C12: %.2e\n', ...
        relerr (R, S));
t_sel = best_time (@() run_selvane (1, n1, n2, q.x, q.y, q.G, q.B, 0, n3), 5);
t_dense = best_time (@() dense_route_mode1 (q), 3);
printf ('  time: selvane %.4f s; dense route (forming C and the product) %.4f s = %.1f x selvane\n', ...
        t_sel, t_dense, t_dense / t_sel);
