function [c, r, name] = toeplitz_family (kind, n, varargin)
  % [c, r, name] = toeplitz_family (kind, n [, parameter]): the first column
  % c and first row r (n-by-1 each, r(1) = c(1)) of a classic test Toeplitz
  % matrix T = toeplitz (c, r), with T(i,j) = t(i-j), and a short name for
  % tables and legends.  The random kinds draw with randn, so the caller's
  % seed decides them.
  %
  %   "real"       entries normal random, nonsymmetric
  %   "complex"    entries complex normal random, nonsymmetric
  %   "kms"        t(k) = rho^|k|, parameter rho (default 0.5); a complex
  %                rho gives the Hermitian matrix, t(-k) = conj (rho)^k.
  %                Well conditioned for |rho| well below 1
  %   "gaussian"   t(k) = exp (-k^2 / (2 s^2)), parameter s (default 2.5);
  %                symmetric positive definite, the condition grows very
  %                fast with s and hardly with n (about 1e10 at s = 2.2,
  %                1e12 at 2.4, 1e13 at 2.5, 1e14 at 2.6, 1e17 at 2.8)
  %   "prolate"    t(0) = 2 w, t(k) = sin (2 pi w k) / (pi k), parameter w
  %                in (0, 1/2) (default 0.25); symmetric positive definite,
  %                about (1 - 2 w) n of its eigenvalues exponentially small:
  %                beyond 1e15 for any w below 0.49 once n is 1000 (at
  %                n = 1000: 7e10 at w = 0.4955, 2e12 at 0.495, 2e13 at
  %                0.4946, 3e14 at 0.4942)
  %   "parter"     T(i,j) = 1 / (i - j + 1/2); nonsymmetric, well
  %                conditioned, its singular values cluster at pi
  %   "shifted"    complex normal random less one of its eigenvalues moved
  %                by d*||T||_1, parameter d (default 1e-12): cond about
  %                1/d, nearly singular
  %   "zerominor"  normal random but for t(-1) = t(0) = t(1) = 1: the
  %                leading 2-by-2 block [1 1; 1 1] is singular while T
  %                itself is not (almost surely)
  %   "zerodiag"   normal random with t(0) = 0, a singular leading 1-by-1
  %                block
  k = (0:n-1)';
  switch (kind)
    case 'real'
      c = randn (n, 1); r = randn (n, 1);
      name = 'real random';
    case 'complex'
      c = crandn (n, 1); r = crandn (n, 1);
      name = 'complex random';
    case 'kms'
      rho = parameter (varargin, 0.5);
      c = rho .^ k; r = conj (rho) .^ k;
      name = sprintf ('kms rho=%s', num2str (rho));
    case 'gaussian'
      s = parameter (varargin, 2.5);
      c = exp (-k.^2 / (2 * s^2)); r = c;
      name = sprintf ('gaussian s=%g', s);
    case 'prolate'
      w = parameter (varargin, 0.25);
      c = [2 * w; sin(2 * pi * w * k(2:end)) ./ (pi * k(2:end))]; r = c;
      name = sprintf ('prolate w=%g', w);
    case 'shifted'
      d = parameter (varargin, 1e-12);
      c = crandn (n, 1); r = crandn (n, 1);
      r(1) = c(1);
      T = toeplitz (c, r);
      lambda = eig (T)(1) + d * norm (T, 1);
      c(1) -= lambda;
      name = sprintf ('shifted d=%g', d);
    case 'parter'
      c = 1 ./ (k + 1/2); r = 1 ./ (1/2 - k);
      name = 'parter';
    case 'zerominor'
      c = randn (n, 1); r = randn (n, 1);
      c(1:min (2, n)) = 1; r(1:min (2, n)) = 1;
      name = 'zero 2x2 minor';
    case 'zerodiag'
      c = randn (n, 1); r = randn (n, 1);
      c(1) = 0;
      name = 'zero diagonal';
    otherwise
      error ('toeplitz_family: unknown kind "%s"', kind);
  end
  r(1) = c(1);
end

function v = parameter (args, default)
  if (isempty (args))
    v = default;
  else
    v = args{1};
  end
end
